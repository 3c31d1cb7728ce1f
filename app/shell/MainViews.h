// The main screen's views that the shell moves: the content area, the page inside it, the tab bar's
// background and the top bar's profile button. The main screen builds them; signing in slides the content
// area in, the side menu slides it aside, signing out moves it off, a phone call moves it up, and the site
// browser dims the profile button when another page is shown.
#pragma once

#include "platform/ui/Geometry.h"

namespace vk {

class Button;
class ImageView;
class ScrollView;
class View;

struct MainViews
{
    // Built at start-up just off the right edge.
    Ref<ScrollView> mainScroll;
    Ref<View> mainView;
    Ref<ImageView> mainMenuView;
    Ref<Button> vakoProfileButton;
};

} // namespace vk
