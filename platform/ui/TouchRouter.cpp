// Touch routing.
#include "platform/ui/TouchRouter.h"

#include "platform/core/RunLoop.h"
#include "platform/ui/Control.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Touch.h"

#include <QLineF>
#include <cmath>

namespace vk {

TouchRouter::TouchRouter(Screen &screen)
    : m_screen(screen)
{
}

void TouchRouter::touchBegan(const QPointF &point)
{
    // One touch at a time: a new touch first cancels the one still being tracked.
    if (m_touching)
        touchCancelled();
    View *hit = m_screen.window()->hitTest(point);
    // A touch that hits nothing leaves the router idle, so later moves and ends are ignored.
    if (!hit)
        return;
    m_touching = true;
    m_contentCancelled = false;
    m_hit = hit->ref();
    m_start = m_last = point;
    m_control.reset();
    m_handler.reset();
    m_recognizers.clear();
    m_scrollViews.clear();
    m_panning.reset();

    // The nearest control or touch handler from the touched view upward takes the touch.
    for (View *v = hit; v; v = v->superview()) {
        // At each level a control is checked before a touch handler, and only the first one found
        // is kept. ref yields a plain view reference, so it is downcast here.
        if (auto *control = dynamic_cast<Control *>(v)) {
            m_control = std::static_pointer_cast<Control>(control->ref());
            break;
        }
        if (v->handlesTouches()) {
            m_handler = v->ref();
            break;
        }
    }
    // Recognizers and enabled scroll views are gathered innermost first, so scrollViewFor prefers
    // the nearest scroll view that can move along the drag.
    for (View *v = hit; v; v = v->superview()) {
        for (const auto &recognizer : v->gestureRecognizers()) {
            if (recognizer->isEnabled())
                m_recognizers.push_back(recognizer);
        }
        if (auto *scroll = dynamic_cast<ScrollView *>(v); scroll && scroll->isScrollEnabled())
            m_scrollViews.push_back(std::static_pointer_cast<ScrollView>(scroll->ref()));
    }

    const double now = m_screen.runLoop().now();
    const Touch touch(Touch::Phase::Began, point, point, now, hit);
    for (const auto &recognizer : m_recognizers) {
        recognizer->reset();
        // Recognizers report back through this callback while the touch lasts; touchEnded and
        // touchCancelled clear it again.
        recognizer->onRecognized = [this](GestureRecognizer &r) { gestureRecognized(r); };
    }
    // Dispatch runs over a copy of the list, so a callback that changes m_recognizers does not
    // disturb the loop.
    for (const auto &recognizer : std::vector(m_recognizers))
        recognizer->touchBegan(touch, m_screen.runLoop());
    if (m_control)
        m_control->beginTracking(m_control->convertFromRoot(point));
    else if (m_handler && m_handler->onTouchesBegan)
        m_handler->onTouchesBegan(touch);
}

ScrollView *TouchRouter::scrollViewFor(const QPointF &delta) const
{
    // The larger component picks the axis. A delta of (12, -5) asks for horizontal scrolling, and
    // an exact tie counts as vertical.
    const bool horizontal = std::abs(delta.x()) > std::abs(delta.y());
    for (const auto &scroll : m_scrollViews) {
        if (horizontal ? scroll->canScrollHorizontally() : scroll->canScrollVertically())
            return scroll.get();
    }
    return nullptr;
}

void TouchRouter::touchMoved(const QPointF &point)
{
    if (!m_touching)
        return;
    const double now = m_screen.runLoop().now();
    const Touch touch(Touch::Phase::Moved, point, m_last, now, m_hit.get());
    m_last = point;

    if (m_panning) {
        m_panning->continueDrag(point, now);
        return;
    }
    // Once the finger is more than kPanThreshold from its start and a scroll view can move that
    // way, the scroll view takes over. The content is cancelled and unfinished gestures stop. The
    // drag begins at the original point, so the distance already covered still scrolls. Content
    // already cancelled by a gesture never turns into a pan.
    if (!m_contentCancelled && QLineF(m_start, point).length() > kPanThreshold) {
        if (ScrollView *scroll = scrollViewFor(point - m_start)) {
            m_panning = std::static_pointer_cast<ScrollView>(scroll->ref());
            cancelContent();
            for (const auto &recognizer : m_recognizers) {
                if (!recognizer->hasRecognized())
                    recognizer->touchCancelled();
            }
            m_panning->beginDrag(m_start, now);
            m_panning->continueDrag(point, now);
            return;
        }
    }
    for (const auto &recognizer : std::vector(m_recognizers))
        recognizer->touchMoved(touch);
    // After a gesture has cancelled the content, recognizers still see moves but the control or
    // handler does not.
    if (m_contentCancelled)
        return;
    if (m_control)
        m_control->continueTracking(m_control->convertFromRoot(point));
    else if (m_handler && m_handler->onTouchesMoved)
        m_handler->onTouchesMoved(touch);
}

void TouchRouter::touchEnded(const QPointF &point)
{
    if (!m_touching)
        return;
    // The final position is delivered as a move first, which can still start a pan just before the
    // end.
    touchMoved(point);
    m_touching = false;
    const double now = m_screen.runLoop().now();
    const Touch touch(Touch::Phase::Ended, point, m_last, now, m_hit.get());
    if (m_panning) {
        // The router drops m_panning before calling endDrag, so any re-entry finds no pan in
        // progress.
        auto scroll = m_panning;
        m_panning.reset();
        scroll->endDrag(point, now);
    } else {
        for (const auto &recognizer : std::vector(m_recognizers))
            recognizer->touchEnded(touch);
        if (!m_contentCancelled) {
            if (m_control)
                m_control->endTracking(m_control->convertFromRoot(point));
            else if (m_handler && m_handler->onTouchesEnded)
                m_handler->onTouchesEnded(touch);
        }
    }
    // Detaching the callbacks keeps recognizers from calling back into the router once the touch
    // is over.
    for (const auto &recognizer : m_recognizers)
        recognizer->onRecognized = nullptr;
    m_recognizers.clear();
    m_scrollViews.clear();
    m_control.reset();
    m_handler.reset();
    m_hit.reset();
}

void TouchRouter::touchCancelled()
{
    if (!m_touching)
        return;
    m_touching = false;
    if (m_panning) {
        auto scroll = m_panning;
        m_panning.reset();
        // An interrupted pan ends at the last position seen, because a cancel brings no new point.
        scroll->endDrag(m_last, m_screen.runLoop().now());
    }
    for (const auto &recognizer : m_recognizers) {
        recognizer->touchCancelled();
        recognizer->onRecognized = nullptr;
    }
    cancelContent();
    m_recognizers.clear();
    m_scrollViews.clear();
    m_control.reset();
    m_handler.reset();
    m_hit.reset();
}

void TouchRouter::cancelContent()
{
    // Runs once per touch, so the control or handler hears of the cancel a single time even when
    // both a pan and a gesture cancel it.
    if (m_contentCancelled)
        return;
    m_contentCancelled = true;
    if (m_control) {
        m_control->cancelTracking();
    } else if (m_handler && m_handler->onTouchesCancelled) {
        const Touch touch(Touch::Phase::Cancelled, m_last, m_last, m_screen.runLoop().now(), m_hit.get());
        m_handler->onTouchesCancelled(touch);
    }
}

void TouchRouter::gestureRecognized(GestureRecognizer &recognizer)
{
    // The first gesture to take the touch wins: the others stop, and the content under it is told.
    for (const auto &other : m_recognizers) {
        // Recognizers that have already recognized are left running.
        if (other.get() != &recognizer && !other->hasRecognized())
            other->touchCancelled();
    }
    // Only gestures that cancel touches in their view take the touch from the control or handler;
    // other gestures let it carry on alongside them.
    if (recognizer.cancelsTouchesInView())
        cancelContent();
}

} // namespace vk
