// The WebEngine pages of the product.
#include "platform/render/QuickWebEngine.h"

#include "platform/render/QuickWebPage.h"
#include "platform/render/WebRequestInterceptor.h"
#include "platform/ui/WebView.h"

#include <QLoggingCategory>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWebEngineProfile>

Q_LOGGING_CATEGORY(lcWebEngine, "vk.render.web")

namespace vk {

QuickWebEngine::QuickWebEngine(QQmlEngine &engine, QQuickItem &parking)
    : m_component(&engine, QUrl(QStringLiteral("qrc:/vk/render/qml/WebPage.qml")))
    , m_parking(parking)
    , m_interceptor(std::make_unique<WebRequestInterceptor>())
{
    // The default profile is the one whose cookie store the HTTP client shares; the QML views use it too.
    QQuickWebEngineProfile::defaultProfile()->setUrlRequestInterceptor(m_interceptor.get());
}

QuickWebEngine::~QuickWebEngine()
{
    QQuickWebEngineProfile::defaultProfile()->setUrlRequestInterceptor(nullptr);
    for (QuickWebPage *page : std::vector(m_pages))
        page->detach();
    m_pages.clear();
}

std::unique_ptr<WebPage> QuickWebEngine::createPage(WebView &view)
{
    std::unique_ptr<QObject> object(m_component.create());
    auto *item = qobject_cast<QQuickItem *>(object.get());
    if (!item) {
        // Without WebEngine the view stays blank; the app goes on.
        qCWarning(lcWebEngine) << "cannot create a web page:" << m_component.errorString();
        return nullptr;
    }
    object.release();
    auto page = std::make_unique<QuickWebPage>(*this, view, std::unique_ptr<QQuickItem>(item));
    m_pages.push_back(page.get());
    return page;
}

std::vector<WebView *> QuickWebEngine::webViews() const
{
    std::vector<WebView *> views;
    views.reserve(m_pages.size());
    for (QuickWebPage *page : m_pages)
        views.push_back(&page->view());
    return views;
}

void QuickWebEngine::forget(QuickWebPage *page)
{
    std::erase(m_pages, page);
    m_interceptor->forget(page);
}

} // namespace vk
