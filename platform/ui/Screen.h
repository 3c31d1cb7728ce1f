// The phone's screen: size, the window's root view, status bar, keyboard, focus, input and animation.
#pragma once

#include "platform/core/Signal.h"
#include "platform/ui/View.h"

namespace vk {

class Animator;
class RunLoop;
class TouchRouter;

class Screen final
{
public:
    explicit Screen(RunLoop &loop, QSizeF size = { 375, 667 });
    ~Screen();
    Screen(const Screen &) = delete;
    Screen &operator=(const Screen &) = delete;

    [[nodiscard]] QSizeF size() const { return m_size; }
    [[nodiscard]] double width() const { return m_size.width(); }
    [[nodiscard]] double height() const { return m_size.height(); }
    [[nodiscard]] QRectF bounds() const { return { QPointF(), m_size }; }

    // The window: a screen-sized root view; the app's main view and the alert layer live in it.
    [[nodiscard]] const Ref<View> &window() const { return m_window; }
    [[nodiscard]] RunLoop &runLoop() const { return m_loop; }
    [[nodiscard]] Animator &animator() const { return *m_animator; }
    [[nodiscard]] TouchRouter &touches() const { return *m_touches; }

    [[nodiscard]] QRectF statusBarFrame() const { return m_statusBar; }
    void setStatusBarFrame(const QRectF &frame);
    Signal<QRectF> statusBarFrameChanged;

    // The on-screen keyboard: the desktop has none, so its height is a setting (0 by default).
    [[nodiscard]] double keyboardHeight() const { return m_keyboardHeight; }
    void setKeyboardHeight(double height) { m_keyboardHeight = height; }
    Signal<QRectF> keyboardDidShow;
    Signal<> keyboardDidHide;

    // The view holding the keyboard focus (a text field or text view), or none.
    [[nodiscard]] View *firstResponder() const { return m_firstResponder; }
    bool setFirstResponder(View *view);
    Signal<View *> firstResponderChanged;
    // A view is leaving the window: it cannot keep the focus.
    void viewWillLeaveWindow(View *view);

private:
    RunLoop &m_loop;
    QSizeF m_size;
    Ref<View> m_window;
    std::unique_ptr<Animator> m_animator;
    std::unique_ptr<TouchRouter> m_touches;
    QRectF m_statusBar;
    double m_keyboardHeight = 0;
    View *m_firstResponder = nullptr;
};

} // namespace vk
