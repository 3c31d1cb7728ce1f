// Scroll views: offsets, dragging with rubber-banding, paging and a short deceleration.
#include "platform/ui/ScrollView.h"

#include "platform/animation/Animator.h"
#include "platform/ui/Screen.h"

#include <cmath>

namespace vk {

ScrollView::ScrollView()
{
    // Clipping hides any content that falls outside the frame at the current offset.
    setClipsToBounds(true);
}

Ref<ScrollView> ScrollView::create(const QRectF &frame)
{
    Ref<ScrollView> view(new ScrollView());
    view->setFrame(frame);
    return view;
}

void ScrollView::setContentSize(const QSizeF &size)
{
    m_contentSize = size;
    setNeedsDisplay();
}

void ScrollView::setContentInset(const EdgeInsets &inset)
{
    m_contentInset = inset;
    setNeedsDisplay();
}

void ScrollView::setContentOffset(const QPointF &offset, bool animated)
{
    Screen *s = screen();
    if (animated && s) {
        // The bounds origin animates over 0.3. onDidScroll fires once here, not on every frame.
        // The completion holds only a weak reference, so a view freed before the animation ends
        // gets no onDidEndScrolling.
        s->animator().animate(
            0.3, [&](AnimationChanges &c) { c.setBoundsOrigin(ref(), offset); },
            [weak = WeakRef<View>(ref())](bool) {
                if (auto self = std::static_pointer_cast<ScrollView>(weak.lock())) {
                    if (self->onDidEndScrolling)
                        self->onDidEndScrolling(*self);
                }
            });
        contentOffsetChanged();
        return;
    }
    // Any running offset animation is removed first, so it cannot later overwrite the origin set
    // here.
    if (s)
        s->animator().removeAnimations(*this, AnimProperty::BoundsOrigin);
    setBoundsOrigin(offset);
    contentOffsetChanged();
}

void ScrollView::contentOffsetChanged()
{
    if (onDidScroll)
        onDidScroll(*this);
}

QPointF ScrollView::minimumOffset() const
{
    return { -m_contentInset.left, -m_contentInset.top };
}

QPointF ScrollView::maximumOffset() const
{
    const QPointF min = minimumOffset();
    // The maximum is the content plus the trailing inset, minus the frame, and never below the
    // minimum. Example: content height 1000 in a 600 frame gives a maximum y of 400. Content of
    // 300 gives max equal to min.
    return { std::max(min.x(), m_contentSize.width() + m_contentInset.right - frame().width()),
        std::max(min.y(), m_contentSize.height() + m_contentInset.bottom - frame().height()) };
}

bool ScrollView::canScrollHorizontally() const
{
    return m_scrollEnabled && maximumOffset().x() > minimumOffset().x();
}

bool ScrollView::canScrollVertically() const
{
    // alwaysBounceVertical allows vertical dragging even when the content fits, so it can be
    // pulled.
    return m_scrollEnabled && (maximumOffset().y() > minimumOffset().y() || m_alwaysBounceVertical);
}

QPointF ScrollView::clampedOffset(QPointF offset) const
{
    const QPointF min = minimumOffset();
    const QPointF max = maximumOffset();
    return { std::clamp(offset.x(), min.x(), max.x()), std::clamp(offset.y(), min.y(), max.y()) };
}

void ScrollView::beginDrag(const QPointF &rootPoint, double time)
{
    // A running glide or page animation is stopped, so the finger takes over from the offset as it
    // is now.
    if (Screen *s = screen())
        s->animator().removeAnimations(*this, AnimProperty::BoundsOrigin);
    m_dragging = true;
    m_dragStart = rootPoint;
    m_lastPoint = rootPoint;
    m_lastTime = time;
    m_velocity = {};
    m_offsetAtStart = contentOffset();
}

void ScrollView::continueDrag(const QPointF &rootPoint, double time)
{
    if (!m_dragging)
        return;
    const QPointF delta = rootPoint - m_dragStart;
    // The offset is measured from the drag's start, not step by step, so the same content point
    // stays under the finger. Moving the finger up 100 raises the offset by 100.
    QPointF wanted = m_offsetAtStart - delta;
    if (!canScrollHorizontally())
        wanted.setX(m_offsetAtStart.x());
    if (!canScrollVertically())
        wanted.setY(m_offsetAtStart.y());
    // Past the edges the content follows the finger at a third of the distance.
    const QPointF clamped = clampedOffset(wanted);
    QPointF offset = clamped;
    // Example: a wanted y of -90 with a minimum of 0 gives -30 while bouncing. Without bouncing
    // the offset stops at 0.
    if (m_bounces)
        offset = clamped + (wanted - clamped) / 3.0;
    const double dt = time - m_lastTime;
    // Velocity is in points per unit of timestamp and its sign follows the offset, so an upward
    // finger gives a positive y. It is skipped when dt is zero, which avoids dividing by zero.
    if (dt > 0)
        m_velocity = (m_lastPoint - rootPoint) / dt;
    m_lastPoint = rootPoint;
    m_lastTime = time;
    setBoundsOrigin(offset);
    contentOffsetChanged();
}

void ScrollView::endDrag(const QPointF &rootPoint, double time)
{
    // The last point is applied first, so the final offset and velocity include it.
    continueDrag(rootPoint, time);
    m_dragging = false;
    if (onDidEndDragging)
        onDidEndDragging(*this);
    QPointF target = contentOffset();
    if (m_paging) {
        // Sizes of at least 1 avoid dividing by zero in an empty frame.
        const double w = std::max(1.0, frame().width());
        const double h = std::max(1.0, frame().height());
        const QPointF start = m_offsetAtStart;
        // The page nearest the resting offset is chosen, but a flick faster than 300 goes one page
        // in its direction. The result is never more than one page from the start. Example: width
        // 320, start 640 (page 2), velocity 500 gives page 3, which is 960.
        auto page = [](double offset, double start, double size, double velocity) {
            double p = std::round(offset / size);
            const double startPage = std::round(start / size);
            if (std::abs(velocity) > 300)
                p = startPage + (velocity > 0 ? 1 : -1);
            return std::clamp(p, startPage - 1, startPage + 1) * size;
        };
        target = { page(target.x(), start.x(), w, m_velocity.x()),
            page(target.y(), start.y(), h, m_velocity.y()) };
    } else {
        // A short glide in the direction of the flick.
        target += m_velocity * 0.25;
    }
    // Clamping makes an overshoot animate back to a resting offset.
    target = clampedOffset(target);
    // When there is nothing to move, no animation runs and onDidEndScrolling is called directly.
    if (target != contentOffset())
        setContentOffset(target, true);
    else if (onDidEndScrolling)
        onDidEndScrolling(*this);
}

} // namespace vk
