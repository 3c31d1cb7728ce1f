// The side menu under the content: member-site pages, other site pages, recruitment history,
// deactivation and sign-out.
#pragma once

#include "platform/ui/Geometry.h"

namespace vk {

class Button;
class ScrollView;
class View;
class ViewController;

class SideMenu final
{
public:
    explicit SideMenu(ViewController &vc)
        : m_vc(vc)
    {
    }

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

    ViewController &m_vc;
    Ref<View> m_sideMenuView;
    Ref<ScrollView> m_sideMenuScroll;
    Ref<Button> m_bigSideMenuButton;
};

} // namespace vk
