// Collecting the target values of a block animation.
#include "platform/animation/AnimationChanges.h"

namespace vk {

// A null view is dropped. Otherwise a linear search matches on property and on the still-living
// view, and overwrites that entry's target in place. The list therefore keeps one entry per view
// and property, in the order each pair was first set.
void AnimationChanges::add(const Ref<View> &view, AnimProperty property, const AnimValue &to)
{
    if (!view)
        return;
    for (auto &change : m_changes) {
        if (change.property == property && change.view.lock() == view) {
            change.to = to;
            return;
        }
    }
    m_changes.push_back({ view, property, to });
}

// Returns the frame this block has already queued for the view, or the view's own frame if none is
// queued. This lets the relative setters build on earlier calls in the same block: setFrame(0, 0,
// 100, 50) then setX(20) queues (20, 0, 100, 50). It dereferences the view, so callers check for
// null first.
QRectF AnimationChanges::pendingFrame(const Ref<View> &view) const
{
    for (const auto &change : m_changes) {
        if (change.property == AnimProperty::Frame && change.view.lock() == view)
            return QRectF(change.to[0], change.to[1], change.to[2], change.to[3]);
    }
    return view->frame();
}

void AnimationChanges::setFrame(const Ref<View> &view, const QRectF &f)
{
    // The frame is stored as x, y, width and height in slots 0 to 3, the layout pendingFrame reads
    // back.
    add(view, AnimProperty::Frame, { f.x(), f.y(), f.width(), f.height() });
}

void AnimationChanges::setOrigin(const Ref<View> &view, const QPointF &origin)
{
    if (view)
        setFrame(view, QRectF(origin, pendingFrame(view).size()));
}

void AnimationChanges::setCenter(const Ref<View> &view, const QPointF &center)
{
    if (!view)
        return;
    QRectF f = pendingFrame(view);
    // moveCenter keeps the pending size and shifts only the origin.
    f.moveCenter(center);
    setFrame(view, f);
}

void AnimationChanges::setX(const Ref<View> &view, double x)
{
    if (view)
        setOrigin(view, { x, pendingFrame(view).y() });
}

void AnimationChanges::setY(const Ref<View> &view, double y)
{
    if (view)
        setOrigin(view, { pendingFrame(view).x(), y });
}

void AnimationChanges::setAlpha(const Ref<View> &view, double alpha)
{
    add(view, AnimProperty::Alpha, { alpha, 0, 0, 0 });
}

void AnimationChanges::setScale(const Ref<View> &view, double sx, double sy)
{
    add(view, AnimProperty::Scale, { sx, sy, 0, 0 });
}

void AnimationChanges::setTranslation(const Ref<View> &view, double tx, double ty)
{
    add(view, AnimProperty::Translation, { tx, ty, 0, 0 });
}

void AnimationChanges::setTransform(const Ref<View> &view, const Transform &t)
{
    // The transform becomes two separate changes, scale and translation, each replacing its own
    // earlier value.
    setScale(view, t.sx, t.sy);
    setTranslation(view, t.tx, t.ty);
}

void AnimationChanges::setBackgroundColor(const Ref<View> &view, const QColor &c)
{
    // Colours are stored as floating-point red, green, blue and alpha so they can be interpolated
    // slot by slot.
    add(view, AnimProperty::BackgroundColor, { c.redF(), c.greenF(), c.blueF(), c.alphaF() });
}

void AnimationChanges::setShadowOpacity(const Ref<View> &view, double opacity)
{
    add(view, AnimProperty::ShadowOpacity, { opacity, 0, 0, 0 });
}

void AnimationChanges::setBoundsOrigin(const Ref<View> &view, const QPointF &origin)
{
    add(view, AnimProperty::BoundsOrigin, { origin.x(), origin.y(), 0, 0 });
}

} // namespace vk
