// The searching screen that covers the display while the app waits for a position and a user list.
#pragma once

#include "app/shell/ScreenKit.h"
#include "platform/core/Signal.h"

namespace vk {

class Button;
class ImageView;
class MatchService;
class View;
struct MemberLists;
struct Settings;

class SearchingScreen final
{
public:
    SearchingScreen(
        ScreenKit screen, const Settings &settings, const MemberLists &member, MatchService &service)
        : m_screen(screen)
        , m_settings(settings)
        , m_member(member)
        , m_service(service)
    {
    }

    // The member closed the screen or cancelled the search.
    Signal<> cancelled;
    // The screen's settings button was pressed.
    Signal<> settingsPressed;
    // The screen's chat button was pressed.
    Signal<> chatPressed;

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

    ScreenKit m_screen;
    const Settings &m_settings;
    const MemberLists &m_member;
    MatchService &m_service;
    Ref<View> m_loadingView;
    Ref<ImageView> m_blueCircle;
    Ref<Button> m_loadingChatButton;
    Ref<Button> m_settingsButton;
};

} // namespace vk
