// The default profile set up for the app's pages, and the module's exported entry.
#include "platform/webengine/DefaultProfileModule.h"

#include "platform/webengine/WebEngineCookies.h"

#include <QQuickWebEngineProfile>
#include <QWebEngineProfile>

namespace vk {

DefaultProfileModule::DefaultProfileModule()
{
    // The default profile is the one whose cookie store the HTTP client shares; the QML views use it too.
    QQuickWebEngineProfile::defaultProfile()->setUrlRequestInterceptor(&m_interceptor);
}

DefaultProfileModule::~DefaultProfileModule()
{
    QQuickWebEngineProfile::defaultProfile()->setUrlRequestInterceptor(nullptr);
}

void DefaultProfileModule::expect(const void *page, const QUrl &url, const Headers &headers)
{
    m_interceptor.expect(page, url, headers);
}

void DefaultProfileModule::forget(const void *page)
{
    m_interceptor.forget(page);
}

std::unique_ptr<WebCookieMirror> DefaultProfileModule::cookies()
{
    return std::make_unique<WebEngineCookies>(QWebEngineProfile::defaultProfile()->cookieStore());
}

} // namespace vk

extern "C" Q_DECL_EXPORT vk::WebEngineModule *vakonett_create_web_engine_module()
{
    return new vk::DefaultProfileModule();
}
