// The keyboard on the front screen: Tab and Shift+Tab move through its controls in reading order, Enter and
// Space press the focused one, Escape backs out of the top alert or screen. A text input the focus reaches
// takes the editing focus, and one the member taps becomes the focus.
#pragma once

#include "platform/core/Signal.h"
#include "platform/ui/View.h"

namespace vk {

class Screen;

class KeyboardFocus final
{
public:
    explicit KeyboardFocus(Screen &screen);
    ~KeyboardFocus();
    KeyboardFocus(const KeyboardFocus &) = delete;
    KeyboardFocus &operator=(const KeyboardFocus &) = delete;

    // The control the keyboard acts on: the one moved to last, or the text input being edited.
    [[nodiscard]] View *focused() const;
    bool moveForward() { return move(1); }
    bool moveBackward() { return move(-1); }
    // Enter or Space: presses the focused control; a text input keeps those keys for editing.
    bool pressFocused();
    // Escape: presses the cancel button of the top alert or screen, or ends editing.
    bool escape();

    Signal<View *> focusChanged;

private:
    bool move(int step);
    void setFocused(View *view);

    Screen &m_screen;
    WeakRef<View> m_focused;
    int m_responderConnection = 0;
};

} // namespace vk
