// Gesture recogniser state machine shared by the concrete recognisers.
#include "platform/ui/GestureRecognizer.h"

namespace vk {

void GestureRecognizer::setState(State state)
{
    m_state = state;
    // onRecognized fires at most once per touch, because the first Began or Recognized sets
    // m_recognized and only reset() clears it. onAction runs on every Began, Changed, Ended or
    // Recognized, and never on Possible, Cancelled or Failed.
    const bool takesOver = (state == State::Began || state == State::Recognized) && !m_recognized;
    if (takesOver) {
        m_recognized = true;
        if (onRecognized)
            onRecognized(*this);
    }
    if (state == State::Began || state == State::Changed || state == State::Ended
        || state == State::Recognized) {
        if (onAction)
            onAction(*this);
    }
}

void GestureRecognizer::touchCancelled()
{
    // Only an active continuous gesture goes through setState() to Cancelled and its onAction; any
    // other state becomes Failed with no callback.
    if (m_state == State::Began || m_state == State::Changed)
        setState(State::Cancelled);
    else
        m_state = State::Failed;
}

void GestureRecognizer::reset()
{
    m_state = State::Possible;
    m_recognized = false;
}

} // namespace vk
