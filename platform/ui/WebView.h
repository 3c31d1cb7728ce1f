// A view that shows a web page, with navigation and load callbacks.
#pragma once

#include "platform/ui/View.h"
#include "platform/ui/WebPage.h"

namespace vk {

class WebView final : public View
{
public:
    static Ref<WebView> create(WebEngine &engine, const QRectF &frame = {});
    ~WebView() override;

    [[nodiscard]] const char *typeName() const override { return "WebView"; }

    void loadRequest(const WebRequest &request);
    void loadUrl(const QUrl &url) { loadRequest({ url, {} }); }
    void reload();
    void goBack();
    void goForward();
    void stopLoading();
    [[nodiscard]] bool canGoBack() const;
    [[nodiscard]] bool canGoForward() const;
    [[nodiscard]] QUrl url() const;
    [[nodiscard]] QString title() const;
    [[nodiscard]] bool isLoading() const { return m_loading; }
    // The last request the app asked for (for tests and the automation driver).
    [[nodiscard]] const WebRequest &lastRequest() const { return m_lastRequest; }

    [[nodiscard]] bool scalesPageToFit() const { return m_scalesPageToFit; }
    void setScalesPageToFit(bool scales) { m_scalesPageToFit = scales; }
    [[nodiscard]] WebPage *page() const { return m_page.get(); }

    std::function<void(WebView &)> onDidStartLoad;
    std::function<void(WebView &)> onDidFinishLoad;
    std::function<void(WebView &, const QString &error)> onDidFailLoad;

    // Called by the page.
    void pageDidStartLoad();
    void pageDidFinishLoad();
    void pageDidFailLoad(const QString &error);
    void pageDidChange() { setNeedsDisplay(); }

private:
    WebView() = default;

    std::unique_ptr<WebPage> m_page;
    WebRequest m_lastRequest;
    bool m_loading = false;
    bool m_scalesPageToFit = false;
};

} // namespace vk
