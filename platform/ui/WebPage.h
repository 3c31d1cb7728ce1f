// The engine behind a web view: the product's is WebEngine, the tests' a recording fake.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>
#include <memory>

namespace vk {

class WebView;

struct WebRequest
{
    QUrl url;
    QList<QPair<QByteArray, QByteArray>> headers;
};

class WebPage
{
public:
    virtual ~WebPage() = default;

    virtual void load(const WebRequest &request) = 0;
    virtual void reload() = 0;
    virtual void goBack() = 0;
    virtual void goForward() = 0;
    virtual void stop() = 0;
    [[nodiscard]] virtual bool canGoBack() const = 0;
    [[nodiscard]] virtual bool canGoForward() const = 0;
    [[nodiscard]] virtual QUrl url() const = 0;
    [[nodiscard]] virtual QString title() const = 0;
};

// Creates the page behind each web view; the page reports loads back through WebView::pageDid…().
class WebEngine
{
public:
    virtual ~WebEngine() = default;
    [[nodiscard]] virtual std::unique_ptr<WebPage> createPage(WebView &view) = 0;
};

} // namespace vk
