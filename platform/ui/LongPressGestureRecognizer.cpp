// Long press: a timer on the run loop started by the touch, failed by movement or an early lift.
#include "platform/ui/LongPressGestureRecognizer.h"

#include <QLineF>

namespace vk {

// The only way to build one; the action goes into onAction, so it runs on Began, on each Changed
// and on Ended.
Ref<LongPressGestureRecognizer> LongPressGestureRecognizer::create(
    double minimumDuration, std::function<void(GestureRecognizer &)> action)
{
    Ref<LongPressGestureRecognizer> recognizer(new LongPressGestureRecognizer());
    recognizer->m_minimumDuration = minimumDuration;
    recognizer->onAction = std::move(action);
    return recognizer;
}

// The loop is kept so stopTimer() can cancel later, and a timer left from an earlier touch is
// cancelled before a new one is scheduled. When the timer fires it begins the gesture only if the
// state is still Possible, so a touch that already failed stays failed.
void LongPressGestureRecognizer::touchBegan(const Touch &touch, RunLoop &loop)
{
    m_loop = &loop;
    m_start = touch.locationInRoot();
    setLastPoint(m_start);
    stopTimer();
    m_timer = loop.after(m_minimumDuration, [this] {
        m_timer = 0;
        if (state() == State::Possible)
            setState(State::Began);
    });
}

void LongPressGestureRecognizer::touchMoved(const Touch &touch)
{
    setLastPoint(touch.locationInRoot());
    if (state() == State::Possible) {
        // Distance is measured from the first touch point in root coordinates. Example: start
        // (0,0) and move to (6,8) gives 10, which is not above the limit, so the hold goes on; a
        // move to (8,8) gives about 11.3 and fails it.
        if (QLineF(m_start, touch.locationInRoot()).length() > kAllowableMovement) {
            stopTimer();
            setState(State::Failed);
        }
    } else if (state() == State::Began || state() == State::Changed) {
        setState(State::Changed);
    }
}

void LongPressGestureRecognizer::touchEnded(const Touch &touch)
{
    setLastPoint(touch.locationInRoot());
    // Lifting before the timer fires fails the press; lifting after Began ends it.
    stopTimer();
    if (state() == State::Began || state() == State::Changed)
        setState(State::Ended);
    else if (state() == State::Possible)
        setState(State::Failed);
}

void LongPressGestureRecognizer::touchCancelled()
{
    // The timer is stopped first so that it cannot fire Began after the cancel.
    stopTimer();
    GestureRecognizer::touchCancelled();
}

void LongPressGestureRecognizer::reset()
{
    stopTimer();
    GestureRecognizer::reset();
}

void LongPressGestureRecognizer::stopTimer()
{
    // The id is cleared even when nothing was cancelled, so a second call does nothing.
    if (m_timer && m_loop)
        m_loop->cancel(m_timer);
    m_timer = 0;
}

} // namespace vk
