// Web pages for tests: record what they are asked to load and finish loads when the test says so.
#pragma once

#include "platform/ui/WebView.h"

#include <vector>

namespace vk {

class FakeWebEngine;

class FakeWebPage final : public WebPage
{
public:
    FakeWebPage(WebView &view, FakeWebEngine &engine);
    ~FakeWebPage() override;

    void load(const WebRequest &request) override;
    void reload() override;
    void goBack() override;
    void goForward() override;
    void stop() override { }
    [[nodiscard]] bool canGoBack() const override { return m_index > 0; }
    [[nodiscard]] bool canGoForward() const override { return m_index + 1 < int(m_history.size()); }
    [[nodiscard]] QUrl url() const override;
    [[nodiscard]] QString title() const override { return m_title; }

    // Every request the app loaded, in order; reloads and history moves are counted apart.
    [[nodiscard]] const std::vector<WebRequest> &loads() const { return m_loads; }
    [[nodiscard]] int reloads() const { return m_reloads; }
    [[nodiscard]] WebView &view() const { return m_view; }
    // Ends the load under way, as the page's engine would.
    void finishLoad(const QString &title = {});

private:
    void startLoad();

    WebView &m_view;
    FakeWebEngine &m_engine;
    std::vector<WebRequest> m_loads;
    std::vector<QUrl> m_history;
    int m_index = -1;
    int m_reloads = 0;
    QString m_title;
};

class FakeWebEngine final : public WebEngine
{
public:
    [[nodiscard]] std::unique_ptr<WebPage> createPage(WebView &view) override
    {
        return std::make_unique<FakeWebPage>(view, *this);
    }
    [[nodiscard]] static FakeWebPage &pageOf(const WebView &view)
    {
        return static_cast<FakeWebPage &>(*view.page());
    }
    // Every web view that has a page, in the window or not, oldest first.
    [[nodiscard]] std::vector<WebView *> webViews() const;

private:
    friend class FakeWebPage;
    std::vector<FakeWebPage *> m_pages;
};

} // namespace vk
