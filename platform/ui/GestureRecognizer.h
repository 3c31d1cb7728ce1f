// Base of the gesture recognisers attached to views; the touch router feeds them the touch.
#pragma once

#include "platform/ui/Touch.h"

namespace vk {

class RunLoop;

class GestureRecognizer
{
public:
    enum class State { Possible, Began, Changed, Ended, Cancelled, Failed, Recognized };

    virtual ~GestureRecognizer() = default;
    [[nodiscard]] virtual const char *typeName() const = 0;

    [[nodiscard]] State state() const { return m_state; }
    [[nodiscard]] View *view() const { return m_view; }
    [[nodiscard]] bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    // When the gesture is recognised, the controls and touch handlers under it get a cancel.
    [[nodiscard]] bool cancelsTouchesInView() const { return m_cancelsTouches; }
    void setCancelsTouchesInView(bool cancels) { m_cancelsTouches = cancels; }
    // Where the touch is, in the coordinates of `in`.
    [[nodiscard]] QPointF location(const View &in) const { return in.convertFromRoot(m_lastPoint); }

    // Runs on Began, Changed, Ended (continuous gestures) and Recognized (discrete ones).
    std::function<void(GestureRecognizer &)> onAction;

    // Fed by the touch router.
    virtual void touchBegan(const Touch &touch, RunLoop &loop) = 0;
    virtual void touchMoved(const Touch &touch) = 0;
    virtual void touchEnded(const Touch &touch) = 0;
    virtual void touchCancelled();
    // Back to Possible for the next touch.
    virtual void reset();
    // True once the gesture took over the touch (Began or Recognized).
    [[nodiscard]] bool hasRecognized() const { return m_recognized; }
    // Set by the router: called when the gesture takes over, so touches in the view get cancelled.
    std::function<void(GestureRecognizer &)> onRecognized;

protected:
    GestureRecognizer() = default;
    void setState(State state);
    void setLastPoint(QPointF rootPoint) { m_lastPoint = rootPoint; }

private:
    friend class View;
    void attach(View *view) { m_view = view; }

    View *m_view = nullptr;
    State m_state = State::Possible;
    bool m_enabled = true;
    bool m_cancelsTouches = true;
    bool m_recognized = false;
    QPointF m_lastPoint;
};

} // namespace vk
