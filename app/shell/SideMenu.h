// The side menu under the content: member-site pages, other site pages, recruitment history,
// deactivation and sign-out.
#pragma once

#include "app/shell/ScreenKit.h"
#include "platform/core/Signal.h"
#include "platform/ui/Geometry.h"

namespace vk {

class Button;
class Control;
class ScrollView;
class SiteBrowser;
class View;
struct MainViews;

class SideMenu final
{
public:
    SideMenu(ScreenKit screen, MainViews &mainViews, SiteBrowser &browser)
        : m_screen(screen)
        , m_mainViews(mainViews)
        , m_browser(browser)
    {
    }

    // The entries of the app's own group were chosen: "Din verveoversikt", "Deaktiver VakoMatch-profil" and
    // "Logg ut" (with the entry pressed).
    Signal<> recruitHistoryChosen;
    Signal<Control &> deactivationChosen;
    Signal<Control &> signOutChosen;
    // The profile entry was held for five seconds: the test mode's code is asked for.
    Signal<> testModeAsked;

    [[nodiscard]] const Ref<View> &sideMenuView() const { return m_sideMenuView; }
    [[nodiscard]] const Ref<Button> &bigSideMenuButton() const { return m_bigSideMenuButton; }
    [[nodiscard]] bool isOpen() const;

    void buildSideMenu();
    void showHideSideMenu();
    // When the closing slide has ended: the content clips again and loses its shadow.
    void resetMainScroll();
    void removeSideMenu();

private:
    void openMenu();
    void closeMenu();
    void addTestModeGesture(const Ref<Button> &button);

    ScreenKit m_screen;
    MainViews &m_mainViews;
    SiteBrowser &m_browser;
    Ref<View> m_sideMenuView;
    Ref<ScrollView> m_sideMenuScroll;
    Ref<Button> m_bigSideMenuButton;
};

} // namespace vk
