// The main screen: the content area with its top bar, the tab bar, the home tab and the last section.
#pragma once

#include "app/shell/Navigator.h"
#include "platform/ui/Geometry.h"

#include <QString>

namespace vk {

class Button;
class ImageView;
class Label;
class ScrollView;
class View;
class ViewController;

class MainScreen final
{
public:
    explicit MainScreen(ViewController &vc)
        : m_vc(vc)
    {
    }

    // The content area: built at start-up just off the right edge, slid in by signing in and aside by the
    // side menu.
    [[nodiscard]] const Ref<ScrollView> &mainScroll() const { return m_mainScroll; }
    [[nodiscard]] const Ref<View> &mainView() const { return m_mainView; }
    [[nodiscard]] const Ref<ImageView> &mainMenuView() const { return m_mainMenuView; }
    [[nodiscard]] const Ref<Button> &homeButton() const { return m_homeButton; }
    [[nodiscard]] const Ref<Button> &heartButton() const { return m_heartButton; }
    [[nodiscard]] const Ref<Button> &profileButton() const { return m_profileButton; }
    [[nodiscard]] const Ref<Button> &eventButton() const { return m_eventButton; }
    [[nodiscard]] const Ref<Button> &mainVerveButton() const { return m_mainVerveButton; }
    [[nodiscard]] const Ref<Button> &vakoProfileButton() const { return m_vakoProfileButton; }
    [[nodiscard]] const Ref<Button> &sideMenuButton() const { return m_sideMenuButton; }
    [[nodiscard]] const Ref<Label> &isTestLabel() const { return m_isTestLabel; }

    void buildContentArea();
    void setUpMainView();
    void gotoHome();
    // Selects one tab button and deselects the others (none: all deselected).
    void selectTab(Tab tab);
    void removeTabBar();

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

    ViewController &m_vc;
    Ref<ScrollView> m_mainScroll;
    Ref<View> m_mainView;
    Ref<ImageView> m_mainMenuView;
    Ref<Button> m_homeButton;
    Ref<Button> m_heartButton;
    Ref<Button> m_profileButton;
    Ref<Button> m_eventButton;
    Ref<Button> m_musicButton;
    Ref<Button> m_mainVerveButton;
    Ref<Button> m_vakoProfileButton;
    Ref<Button> m_sideMenuButton;
    Ref<Label> m_isTestLabel;
};

} // namespace vk
