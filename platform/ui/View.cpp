// The retained view tree.
#include "platform/ui/View.h"

#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Screen.h"

#include <algorithm>
#include <atomic>
#include <optional>

namespace vk {

namespace {
// Shared counter from which each new view takes the next id. Because it is atomic, concurrent
// creation still hands out distinct ids.
std::atomic<quint64> g_nextViewId { 1 };
}

// Per-view animation overrides, with one optional slot per AnimProperty indexed by the property's
// numeric value. A view without overrides allocates none of this.
struct View::Presentation
{
    std::array<std::optional<AnimValue>, kAnimPropertyCount> values;
    [[nodiscard]] bool empty() const
    {
        // True when no slot is set; setPresentationOverride then frees the whole struct.
        return std::none_of(values.begin(), values.end(), [](const auto &v) { return v.has_value(); });
    }
};

View::View()
    : m_id(g_nextViewId++)
{
}

View::~View()
{
    // Children may live on through other references, so their back pointers are cleared and never
    // point at a destroyed parent.
    for (auto &child : m_subviews)
        child->m_superview = nullptr;
}

Ref<View> View::create(const QRectF &frame)
{
    Ref<View> view(new View());
    view->setFrame(frame);
    return view;
}

void View::setFrame(const QRectF &frame)
{
    if (frame == m_frame)
        return;
    // Only a change of size lays out the children again; a pure move just redraws.
    const bool resized = frame.size() != m_frame.size();
    m_frame = frame;
    setNeedsDisplay();
    if (resized)
        layoutSubviews();
}

void View::setCenter(const QPointF &center)
{
    QRectF frame = m_frame;
    frame.moveCenter(center);
    setFrame(frame);
}

void View::setBoundsOrigin(const QPointF &origin)
{
    if (origin == m_boundsOrigin)
        return;
    m_boundsOrigin = origin;
    setNeedsDisplay();
}

void View::setTransform(const Transform &transform)
{
    if (transform == m_transform)
        return;
    m_transform = transform;
    setNeedsDisplay();
}

void View::setAlpha(double alpha)
{
    // Alpha is clamped before the equality check, so setting 1.5 on a fully opaque view changes
    // nothing and requests no redraw.
    alpha = std::clamp(alpha, 0.0, 1.0);
    if (alpha == m_alpha)
        return;
    m_alpha = alpha;
    setNeedsDisplay();
}

void View::setHidden(bool hidden)
{
    if (hidden == m_hidden)
        return;
    m_hidden = hidden;
    setNeedsDisplay();
}

void View::setBackgroundColor(const QColor &color)
{
    if (color == m_backgroundColor)
        return;
    m_backgroundColor = color;
    setNeedsDisplay();
}

void View::setBackgroundPattern(const QString &imageName)
{
    m_backgroundPattern = imageName;
    setNeedsDisplay();
}

void View::setCornerRadius(double radius)
{
    m_cornerRadius = radius;
    setNeedsDisplay();
}

void View::setBorder(double width, const QColor &color)
{
    m_borderWidth = width;
    m_borderColor = color;
    setNeedsDisplay();
}

void View::setClipsToBounds(bool clips)
{
    m_clipsToBounds = clips;
    setNeedsDisplay();
}

void View::setShadow(const Shadow &shadow)
{
    m_shadow = shadow;
    setNeedsDisplay();
}

void View::setShadowOpacity(double opacity)
{
    // Only the opacity is clamped here; setShadow stores its values as given.
    m_shadow.opacity = std::clamp(opacity, 0.0, 1.0);
    setNeedsDisplay();
}

// --- hierarchy -------------------------------------------------------------------------------

void View::detachFrom(View *parent)
{
    auto &siblings = parent->m_subviews;
    auto it = std::find_if(
        siblings.begin(), siblings.end(), [this](const Ref<View> &v) { return v.get() == this; });
    // When this view is not in parent's list nothing happens, so the back pointer is cleared only
    // together with a real removal.
    if (it != siblings.end()) {
        Ref<View> keep = *it; // the caller may hold the last other reference
        siblings.erase(it);
        m_superview = nullptr;
        parent->markChildrenChanged();
    }
}

void View::addSubview(const Ref<View> &view)
{
    insertSubview(view, int(m_subviews.size()));
}

void View::insertSubview(const Ref<View> &view, int index)
{
    // Null views and adding a view to itself are ignored.
    if (!view || view.get() == this)
        return;
    // This extra reference keeps the view alive while it is detached from its old parent,
    // including when the argument refers to an entry in that parent's own list.
    Ref<View> keep = view;
    if (view->m_superview)
        view->detachFrom(view->m_superview);
    // Out-of-range indexes are clamped: a negative index puts the view at the back, and a large
    // one at the front. hitTest walks from the end, so later entries sit in front.
    index = std::clamp(index, 0, int(m_subviews.size()));
    m_subviews.insert(m_subviews.begin() + index, view);
    view->m_superview = this;
    // The moved view is marked dirty so the next redraw picks it up in its new place.
    view->m_dirty = true;
    view->m_subtreeDirty = true;
    markChildrenChanged();
    // Runs didMoveToWindow on the view and then on every descendant, depth first.
    view->notifyMovedToWindow();
}

void View::insertSubviewBelow(const Ref<View> &view, const View *sibling)
{
    auto it = std::find_if(
        m_subviews.begin(), m_subviews.end(), [&](const Ref<View> &v) { return v.get() == sibling; });
    // An unknown sibling puts the view at the very back.
    insertSubview(view, it == m_subviews.end() ? 0 : int(it - m_subviews.begin()));
}

void View::insertSubviewAbove(const Ref<View> &view, const View *sibling)
{
    auto it = std::find_if(
        m_subviews.begin(), m_subviews.end(), [&](const Ref<View> &v) { return v.get() == sibling; });
    // An unknown sibling puts the view at the front, as addSubview does.
    if (it == m_subviews.end()) {
        addSubview(view);
        return;
    }
    const int index = int(it - m_subviews.begin()) + 1;
    // Removing the view first may shift the sibling's index.
    if (view->m_superview == this) {
        auto own = std::find(m_subviews.begin(), m_subviews.end(), view);
        // With subviews [A, B, C], moving A above B gives index 2. A leaves first and B shifts to
        // 0, so inserting at 1 yields [B, A, C] rather than [B, C, A].
        if (own != m_subviews.end() && own < it) {
            insertSubview(view, index - 1);
            return;
        }
    }
    insertSubview(view, index);
}

void View::removeFromSuperview()
{
    if (!m_superview)
        return;
    Ref<View> keep = shared_from_this(); // the superview may hold the last reference
    // The screen is looked up before detaching, because once the view is cut off from the root,
    // screen() can no longer reach it.
    Screen *oldScreen = screen();
    if (oldScreen)
        oldScreen->viewWillLeaveWindow(this);
    detachFrom(m_superview);
    // Notification comes after the detach, so didMoveToWindow runs with the view already out of
    // the old tree.
    notifyMovedToWindow();
}

void View::bringSubviewToFront(const View *view)
{
    auto it = std::find_if(
        m_subviews.begin(), m_subviews.end(), [&](const Ref<View> &v) { return v.get() == view; });
    // A view that is already frontmost, or not a subview here, changes nothing and marks nothing.
    if (it == m_subviews.end() || it + 1 == m_subviews.end())
        return;
    // Held across the erase so the view is not destroyed between removal and reinsertion.
    Ref<View> keep = *it;
    m_subviews.erase(it);
    m_subviews.push_back(keep);
    markChildrenChanged();
}

void View::sendSubviewToBack(const View *view)
{
    auto it = std::find_if(
        m_subviews.begin(), m_subviews.end(), [&](const Ref<View> &v) { return v.get() == view; });
    if (it == m_subviews.end() || it == m_subviews.begin())
        return;
    Ref<View> keep = *it;
    m_subviews.erase(it);
    m_subviews.insert(m_subviews.begin(), keep);
    markChildrenChanged();
}

Ref<View> View::viewWithTag(int tag)
{
    // Searches depth first: this view first, then each child's subtree in order. The first match
    // wins, so a duplicate tag resolves to the earliest one found.
    if (m_tag == tag)
        return shared_from_this();
    for (const auto &child : m_subviews) {
        if (auto found = child->viewWithTag(tag))
            return found;
    }
    return nullptr;
}

Ref<View> View::viewNamed(const QString &name)
{
    // Same search order as viewWithTag, matching the name instead.
    if (m_name == name)
        return shared_from_this();
    for (const auto &child : m_subviews) {
        if (auto found = child->viewNamed(name))
            return found;
    }
    return nullptr;
}

bool View::isDescendantOf(const View *ancestor) const
{
    // A view counts as its own descendant, because the walk starts at this view.
    for (const View *v = this; v; v = v->m_superview) {
        if (v == ancestor)
            return true;
    }
    return false;
}

View *View::rootView()
{
    View *v = this;
    // Returns this view itself when it has no superview.
    while (v->m_superview)
        v = v->m_superview;
    return v;
}

Screen *View::screen() const
{
    const View *v = this;
    // Only the root's m_screen is consulted, so a subtree whose root has no screen gives null.
    while (v->m_superview)
        v = v->m_superview;
    return v->m_screen;
}

void View::notifyMovedToWindow()
{
    didMoveToWindow();
    for (const auto &child : m_subviews)
        child->notifyMovedToWindow();
}

// --- coordinates and hit-testing ---------------------------------------------------------------

QPointF View::convertToSuperview(const QPointF &local) const
{
    // Positions map around the bounds centre: the offset from it is transformed and added to the
    // frame centre. Take a 100×50 frame at (10, 20) with bounds origin (0, 0) and identity
    // transform. Local (0, 0) maps to (60, 45) + (-50, -25) = (10, 20).
    const QPointF boundsCenter = m_boundsOrigin + QPointF(m_frame.width() / 2, m_frame.height() / 2);
    return m_frame.center() + m_transform.map(local - boundsCenter);
}

QPointF View::convertFromSuperview(const QPointF &outer) const
{
    const QPointF boundsCenter = m_boundsOrigin + QPointF(m_frame.width() / 2, m_frame.height() / 2);
    // Inverse of convertToSuperview: the transform's inverse is applied to the offset from the
    // frame centre.
    return m_transform.inverted(outer - m_frame.center()) + boundsCenter;
}

QPointF View::convertToRoot(const QPointF &local) const
{
    QPointF p = local;
    // The root's own frame and transform are not applied, because the walk stops at the view
    // without a superview. Root coordinates are therefore the root view's local ones.
    for (const View *v = this; v->m_superview; v = v->m_superview)
        p = v->convertToSuperview(p);
    return p;
}

QPointF View::convertFromRoot(const QPointF &rootPoint) const
{
    // The chain runs from this view up to the root, without the root itself. It is applied top
    // down, so each step turns a superview point into that view's coordinates.
    std::vector<const View *> chain;
    for (const View *v = this; v->m_superview; v = v->m_superview)
        chain.push_back(v);
    QPointF p = rootPoint;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        p = (*it)->convertFromSuperview(p);
    return p;
}

QRectF View::rectInRoot() const
{
    const QRectF b = bounds();
    const QPointF a = convertToRoot(b.topLeft());
    const QPointF c = convertToRoot(b.bottomRight());
    // Only two corners are mapped, and normalizing fixes the corner order under negative scale.
    return QRectF(a, c).normalized();
}

bool View::pointInside(const QPointF &local) const
{
    const QRectF b = bounds();
    // Half-open: a point on the right or bottom edge is outside. With bounds 0 to 100, x 100
    // misses, so two adjacent views never both claim it.
    return local.x() >= b.left() && local.y() >= b.top() && local.x() < b.right() && local.y() < b.bottom();
}

View *View::hitTest(const QPointF &local)
{
    // A hidden view, one with alpha below 0.01 or a non-interactive one blocks hits for its whole
    // subtree. A point outside this view's bounds is never passed to its children, even ones that
    // stick out.
    if (m_hidden || m_alpha < 0.01 || !m_userInteraction || !pointInside(local))
        return nullptr;
    // Children are tried from the last, frontmost one backwards, each with the point converted
    // into its own coordinates; the first hit wins.
    for (auto it = m_subviews.rbegin(); it != m_subviews.rend(); ++it) {
        View *child = it->get();
        if (View *hit = child->hitTest(child->convertFromSuperview(local)))
            return hit;
    }
    return this;
}

bool View::isVisibleOnScreen() const
{
    for (const View *v = this; v; v = v->m_superview) {
        if (v->m_hidden || v->m_alpha < 0.01)
            return false;
    }
    // Every view up to the root must be shown, and the root must belong to a screen.
    return screen() != nullptr;
}

// --- gestures, editing -------------------------------------------------------------------------

void View::addGestureRecognizer(const Ref<GestureRecognizer> &recognizer)
{
    recognizer->attach(this);
    m_recognizers.push_back(recognizer);
}

void View::removeGestureRecognizer(const GestureRecognizer *recognizer)
{
    // Matches by pointer, so a recognizer that is not in this view's list leaves it unchanged.
    std::erase_if(m_recognizers, [&](const Ref<GestureRecognizer> &r) { return r.get() == recognizer; });
}

void View::endEditing()
{
    Screen *s = screen();
    if (!s)
        return;
    View *responder = s->firstResponder();
    // Clears the focus only when the focused view lies inside this subtree, this view included.
    if (responder && responder->isDescendantOf(this))
        s->setFirstResponder(nullptr);
}

// --- animation support --------------------------------------------------------------------------

AnimValue View::modelValue(AnimProperty property) const
{
    switch (property) {
    case AnimProperty::Frame:
        // Values are packed into the four AnimValue slots, with unused slots zero; colour is
        // stored as 0 to 1 components.
        return { m_frame.x(), m_frame.y(), m_frame.width(), m_frame.height() };
    case AnimProperty::Alpha:
        return { m_alpha, 0, 0, 0 };
    case AnimProperty::Scale:
        return { m_transform.sx, m_transform.sy, 0, 0 };
    case AnimProperty::Translation:
        return { m_transform.tx, m_transform.ty, 0, 0 };
    case AnimProperty::BackgroundColor:
        return { m_backgroundColor.redF(), m_backgroundColor.greenF(), m_backgroundColor.blueF(),
            m_backgroundColor.alphaF() };
    case AnimProperty::ShadowOpacity:
        return { m_shadow.opacity, 0, 0, 0 };
    case AnimProperty::BoundsOrigin:
        return { m_boundsOrigin.x(), m_boundsOrigin.y(), 0, 0 };
    }
    return {};
}

void View::setModelValue(AnimProperty property, const AnimValue &v)
{
    switch (property) {
    case AnimProperty::Frame:
        // Writes go through the normal setters, so animation steps get the same equality checks,
        // clamping and redraw as direct changes. Scale and translation each keep the other half of
        // the current transform.
        setFrame(QRectF(v[0], v[1], v[2], v[3]));
        break;
    case AnimProperty::Alpha:
        setAlpha(v[0]);
        break;
    case AnimProperty::Scale:
        setTransform({ v[0], v[1], m_transform.tx, m_transform.ty });
        break;
    case AnimProperty::Translation:
        setTransform({ m_transform.sx, m_transform.sy, v[0], v[1] });
        break;
    case AnimProperty::BackgroundColor:
        // Each component is clamped to the 0 to 1 range before the colour is built.
        setBackgroundColor(
            QColor::fromRgbF(float(std::clamp(v[0], 0.0, 1.0)), float(std::clamp(v[1], 0.0, 1.0)),
                float(std::clamp(v[2], 0.0, 1.0)), float(std::clamp(v[3], 0.0, 1.0))));
        break;
    case AnimProperty::ShadowOpacity:
        setShadowOpacity(v[0]);
        break;
    case AnimProperty::BoundsOrigin:
        setBoundsOrigin({ v[0], v[1] });
        break;
    }
}

AnimValue View::presentationValue(AnimProperty property) const
{
    if (m_presentation) {
        if (const auto &v = m_presentation->values[size_t(property)])
            return *v;
    }
    // A property without an override reports its model value.
    return modelValue(property);
}

void View::setPresentationOverride(AnimProperty property, const AnimValue *value)
{
    // Clearing an override on a view that has none does nothing and requests no redraw.
    if (!value && !m_presentation)
        return;
    if (!m_presentation)
        m_presentation = std::make_unique<Presentation>();
    if (value)
        m_presentation->values[size_t(property)] = *value;
    else
        m_presentation->values[size_t(property)].reset();
    // The storage is dropped when the last override is cleared, so a set m_presentation always
    // holds at least one override.
    if (m_presentation->empty())
        m_presentation.reset();
    setNeedsDisplay();
}

bool View::hasPresentationOverride(AnimProperty property) const
{
    return m_presentation && m_presentation->values[size_t(property)].has_value();
}

QRectF View::presentedFrame() const
{
    // Without an override the model frame is returned directly.
    if (!hasPresentationOverride(AnimProperty::Frame))
        return m_frame;
    const AnimValue v = presentationValue(AnimProperty::Frame);
    return { v[0], v[1], v[2], v[3] };
}

double View::presentedAlpha() const
{
    return hasPresentationOverride(AnimProperty::Alpha) ? presentationValue(AnimProperty::Alpha)[0] : m_alpha;
}

Transform View::presentedTransform() const
{
    // Any override, even on an unrelated property, makes this rebuild the transform, taking scale
    // and translation each from its own override or from the model.
    if (!m_presentation)
        return m_transform;
    const AnimValue s = presentationValue(AnimProperty::Scale);
    const AnimValue t = presentationValue(AnimProperty::Translation);
    return { s[0], s[1], t[0], t[1] };
}

QColor View::presentedBackgroundColor() const
{
    if (!hasPresentationOverride(AnimProperty::BackgroundColor))
        return m_backgroundColor;
    const AnimValue v = presentationValue(AnimProperty::BackgroundColor);
    return QColor::fromRgbF(float(v[0]), float(v[1]), float(v[2]), float(v[3]));
}

double View::presentedShadowOpacity() const
{
    return hasPresentationOverride(AnimProperty::ShadowOpacity)
        ? presentationValue(AnimProperty::ShadowOpacity)[0]
        : m_shadow.opacity;
}

QPointF View::presentedBoundsOrigin() const
{
    if (!hasPresentationOverride(AnimProperty::BoundsOrigin))
        return m_boundsOrigin;
    const AnimValue v = presentationValue(AnimProperty::BoundsOrigin);
    return { v[0], v[1] };
}

// --- change tracking ------------------------------------------------------------------------------

void View::setNeedsDisplay()
{
    m_dirty = true;
    propagateDirty();
}

void View::markChildrenChanged()
{
    // A change to the child list also counts as a change to this view itself.
    m_childrenChanged = true;
    m_dirty = true;
    propagateDirty();
}

void View::propagateDirty()
{
    View *v = this;
    // Sets the flag on this view and then on each ancestor in turn. Reaching the root runs its
    // onSubtreeDirty, so a root whose chain was already flagged is not called again. A view with
    // no superview calls its own callback every time.
    m_subtreeDirty = true;
    while (v->m_superview) {
        v = v->m_superview;
        if (v->m_subtreeDirty)
            return; // already known above; its root has been told
        v->m_subtreeDirty = true;
    }
    if (v->onSubtreeDirty)
        v->onSubtreeDirty();
}

} // namespace vk
