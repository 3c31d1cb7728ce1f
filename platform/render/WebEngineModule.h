// The part of the web pages that links WebEngine itself (the default profile's request interceptor and
// cookie store), built as a module of its own: the renderer loads it when the first page is needed, so a
// start that shows no page never loads WebEngine.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QUrl>
#include <memory>

namespace vk {

class WebCookieMirror;

class WebEngineModule
{
public:
    using Headers = QList<QPair<QByteArray, QByteArray>>;

    virtual ~WebEngineModule() = default;

    // The next main-frame request of `page` for `url` carries `headers` (replacing what it expected before).
    virtual void expect(const void *page, const QUrl &url, const Headers &headers) = 0;
    virtual void forget(const void *page) = 0;
    // The default profile's cookie store, for the shared cookie store to mirror.
    [[nodiscard]] virtual std::unique_ptr<WebCookieMirror> cookies() = 0;
};

// The module's one exported function, by this name: sets up the default profile and hands over its side.
using CreateWebEngineModule = WebEngineModule *();
inline constexpr char kCreateWebEngineModule[] = "vakonett_create_web_engine_module";

} // namespace vk
