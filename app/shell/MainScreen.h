// The main screen: the content area with its top bar, the tab bar, the home tab and the last section.
#pragma once

#include "app/shell/MainViews.h"
#include "app/shell/Navigator.h"
#include "app/shell/ScreenKit.h"
#include "platform/core/Signal.h"
#include "platform/ui/Geometry.h"

#include <QString>

namespace vk {

class Button;
class ImageView;
class Label;
class RunLoop;
class ScrollView;
class SideMenu;
class SiteBrowser;
class View;
struct Session;

class MainScreen final
{
public:
    MainScreen(ScreenKit screen, const Session &session, Navigator &navigator, RunLoop &runLoop,
        MainViews &views, SiteBrowser &browser, SideMenu &sideMenu)
        : m_screen(screen)
        , m_session(session)
        , m_navigator(navigator)
        , m_runLoop(runLoop)
        , m_views(views)
        , m_browser(browser)
        , m_sideMenu(sideMenu)
    {
    }

    // The main screen is being set up for a signed-in member, before it is built: the terms' question and the
    // background check.
    Signal<> settingUp;
    // The heart tab was tapped, or the matching section is the one the start reopens.
    Signal<> vakoMatchChosen;
    // The recruitment tab was tapped.
    Signal<> recruitTapped;
    // The recruitment section is the one the start reopens.
    Signal<> recruitingReopened;
    // The member is back on the home tab.
    Signal<> wentHome;

    // The content area: built at start-up just off the right edge, slid in by signing in and aside by the
    // side menu.
    [[nodiscard]] const Ref<ScrollView> &mainScroll() const { return m_views.mainScroll; }
    [[nodiscard]] const Ref<View> &mainView() const { return m_views.mainView; }
    [[nodiscard]] const Ref<ImageView> &mainMenuView() const { return m_views.mainMenuView; }
    [[nodiscard]] const Ref<Button> &homeButton() const { return m_homeButton; }
    [[nodiscard]] const Ref<Button> &heartButton() const { return m_heartButton; }
    [[nodiscard]] const Ref<Button> &profileButton() const { return m_profileButton; }
    [[nodiscard]] const Ref<Button> &eventButton() const { return m_eventButton; }
    [[nodiscard]] const Ref<Button> &mainVerveButton() const { return m_mainVerveButton; }
    [[nodiscard]] const Ref<Button> &vakoProfileButton() const { return m_views.vakoProfileButton; }
    [[nodiscard]] const Ref<Button> &sideMenuButton() const { return m_sideMenuButton; }
    [[nodiscard]] const Ref<Label> &isTestLabel() const { return m_isTestLabel; }

    void buildContentArea();
    void setUpMainView();
    void gotoHome();
    // Selects one tab button and deselects the others (none: all deselected).
    void selectTab(Tab tab);
    // Signing out: the content area goes off the right edge, and the side menu and the tab bar go.
    void closeForSignOut();

private:
    // The steps of setUpMainView, in its order.
    void checkAgreementAndDevice();
    void buildMainView();
    void startLoadingSites();
    void slideInTabBarBackground();
    void placeInContentArea();
    void resumeSections();

    void buildTopBar();
    void buildTabBar();
    void reopenLastSection();

    ScreenKit m_screen;
    const Session &m_session;
    Navigator &m_navigator;
    RunLoop &m_runLoop;
    MainViews &m_views;
    SiteBrowser &m_browser;
    SideMenu &m_sideMenu;
    Ref<Button> m_homeButton;
    Ref<Button> m_heartButton;
    Ref<Button> m_profileButton;
    Ref<Button> m_eventButton;
    Ref<Button> m_musicButton;
    Ref<Button> m_mainVerveButton;
    Ref<Button> m_sideMenuButton;
    Ref<Label> m_isTestLabel;
};

} // namespace vk
