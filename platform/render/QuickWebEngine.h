// WebEngine behind the web views: one QML WebEngineView per page, all on the default profile, so every
// page shares the cookie store that the HTTP client uses too. WebEngine starts when the first page is to
// load, and not before the window's first frame: the module that links it, the profile and Chromium's
// processes are none of a start's work.
#pragma once

#include "platform/core/Signal.h"
#include "platform/ui/WebPage.h"

#include <QStringList>
#include <memory>
#include <vector>

class QQmlComponent;
class QQmlEngine;
class QQuickItem;

namespace vk {

class QuickWebPage;
class WebEngineModule;

class QuickWebEngine final : public WebEngine
{
public:
    // Pages are made with `engine`; `parking` is a hidden item where pages wait while their view is not
    // in the window (they load all the same).
    QuickWebEngine(QQmlEngine &engine, QQuickItem &parking);
    ~QuickWebEngine() override;

    // A page costs nothing until it first loads.
    [[nodiscard]] std::unique_ptr<WebPage> createPage(WebView &view) override;
    // Every web view with a page, in order of creation (those outside the window too).
    [[nodiscard]] std::vector<WebView *> webViews() const;
    [[nodiscard]] QQuickItem &parking() const { return m_parking; }
    [[nodiscard]] bool isStarted() const { return m_module != nullptr; }

    // Until this is called pages hold their loads (the renderer calls it once its window has drawn the
    // first frame); then WebEngine starts, at once when a page is waiting, else with the first load.
    void allowStart();
    // Where the module is looked for, first to last.
    void setModulePaths(QStringList paths) { m_modulePaths = std::move(paths); }

    // WebEngine has started; the module sets up the default profile, whose cookies the app shares.
    Signal<WebEngineModule &> started;
    // A page has loaded (each load, of every page).
    Signal<WebView &> pageLoaded;

private:
    friend class QuickWebPage;
    // A page has a load to do: it gets its WebEngineView when WebEngine may run.
    void needed(QuickWebPage &page);
    bool start();
    [[nodiscard]] std::unique_ptr<QQuickItem> createItem();
    [[nodiscard]] WebEngineModule *module() const { return m_module.get(); }
    void forget(QuickWebPage *page);

    QQmlEngine &m_engine;
    QQuickItem &m_parking;
    QStringList m_modulePaths;
    std::unique_ptr<QQmlComponent> m_component;
    std::unique_ptr<WebEngineModule> m_module;
    bool m_startAllowed = false;
    bool m_unavailable = false; // the module or WebEngine could not be loaded: pages stay blank
    std::vector<QuickWebPage *> m_pages; // the web views own their pages
};

} // namespace vk
