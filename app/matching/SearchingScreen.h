// The searching screen that covers the display while the app waits for a position and a user list.
#pragma once

#include "platform/ui/Geometry.h"

namespace vk {

class Button;
class ImageView;
class View;
class ViewController;

class SearchingScreen final
{
public:
    explicit SearchingScreen(ViewController &vc)
        : m_vc(vc)
    {
    }

    [[nodiscard]] const Ref<View> &loadingView() const { return m_loadingView; }
    [[nodiscard]] const Ref<Button> &loadingChatButton() const { return m_loadingChatButton; }

    // Builds the screen just below the visible area, on top of the main view, and slides it up pulsing.
    void show();
    // Slides it down out of sight and removes it.
    void slideAway();
    // One pulse of the blue circle; repeats while the screen exists.
    void showLoadingAnimation();

private:
    void buildOwnPicture(double top);
    void clearLoadingView();

    ViewController &m_vc;
    Ref<View> m_loadingView;
    Ref<ImageView> m_blueCircle;
    Ref<Button> m_loadingChatButton;
    Ref<Button> m_settingsButton;
};

} // namespace vk
