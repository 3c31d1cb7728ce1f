// Swipe: recognised as soon as the stroke has gone far enough in its direction, quickly enough.
#include "platform/ui/SwipeGestureRecognizer.h"

#include <cmath>

namespace vk {

Ref<SwipeGestureRecognizer> SwipeGestureRecognizer::create(
    Direction direction, std::function<void(GestureRecognizer &)> action)
{
    Ref<SwipeGestureRecognizer> recognizer(new SwipeGestureRecognizer());
    recognizer->m_direction = direction;
    recognizer->onAction = std::move(action);
    return recognizer;
}

void SwipeGestureRecognizer::touchBegan(const Touch &touch, RunLoop &)
{
    // The start point and time are the reference for every later distance and duration check.
    m_start = touch.locationInRoot();
    m_startTime = touch.timestamp();
    setLastPoint(m_start);
}

void SwipeGestureRecognizer::evaluate(const Touch &touch)
{
    // Once the gesture is recognized or has failed, later moves change nothing.
    if (state() != State::Possible)
        return;
    setLastPoint(touch.locationInRoot());
    // The displacement is measured from the start in root coordinates. along is its component in
    // the swipe direction, positive when forward. across is the perpendicular part.
    const QPointF d = touch.locationInRoot() - m_start;
    double along = 0;
    double across = 0;
    switch (m_direction) {
    case Direction::Right:
        along = d.x();
        across = d.y();
        break;
    case Direction::Left:
        along = -d.x();
        across = d.y();
        break;
    case Direction::Down:
        along = d.y();
        across = d.x();
        break;
    case Direction::Up:
        along = -d.y();
        across = d.x();
        break;
    }
    // The duration check comes first, so a slow stroke fails even if it has just reached the
    // distance.
    if (touch.timestamp() - m_startTime > kMaximumDuration) {
        setState(State::Failed);
        return;
    }
    // The stroke must be mostly straight. Example: along 60 with across 25 is recognized (25 <
    // 30), while across 35 keeps waiting.
    if (along >= kMinimumDistance && std::abs(across) < along * 0.5)
        setState(State::Recognized);
}

void SwipeGestureRecognizer::touchMoved(const Touch &touch)
{
    evaluate(touch);
}

void SwipeGestureRecognizer::touchEnded(const Touch &touch)
{
    evaluate(touch);
    // A finger lifted before the swipe was recognized makes it fail.
    if (state() == State::Possible)
        setState(State::Failed);
}

} // namespace vk
