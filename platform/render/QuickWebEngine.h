// WebEngine behind the web views: one QML WebEngineView per page, all on the default profile, so every
// page shares the cookie store that the HTTP client uses too.
#pragma once

#include "platform/ui/WebPage.h"

#include <QQmlComponent>
#include <memory>
#include <vector>

class QQmlEngine;
class QQuickItem;

namespace vk {

class QuickWebPage;
class WebRequestInterceptor;

class QuickWebEngine final : public WebEngine
{
public:
    // Pages are made with `engine`; `parking` is a hidden item where pages wait while their view is not
    // in the window (they load all the same).
    QuickWebEngine(QQmlEngine &engine, QQuickItem &parking);
    ~QuickWebEngine() override;

    [[nodiscard]] std::unique_ptr<WebPage> createPage(WebView &view) override;
    // Every web view with a page, in order of creation (those outside the window too).
    [[nodiscard]] std::vector<WebView *> webViews() const;
    [[nodiscard]] QQuickItem &parking() const { return m_parking; }
    [[nodiscard]] WebRequestInterceptor &interceptor() const { return *m_interceptor; }

private:
    friend class QuickWebPage;
    void forget(QuickWebPage *page);

    QQmlComponent m_component;
    QQuickItem &m_parking;
    std::unique_ptr<WebRequestInterceptor> m_interceptor;
    std::vector<QuickWebPage *> m_pages; // the web views own their pages
};

} // namespace vk
