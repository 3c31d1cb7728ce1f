// Text fields.
#include "platform/ui/TextField.h"

namespace vk {

TextField::TextField() = default;

Ref<TextField> TextField::create(const QRectF &frame)
{
    Ref<TextField> field(new TextField());
    field->setFrame(frame);
    return field;
}

void TextField::setPlaceholder(const QString &placeholder)
{
    m_placeholder = placeholder;
    setNeedsDisplay();
}

void TextField::setSecureTextEntry(bool secure)
{
    m_secure = secure;
    setNeedsDisplay();
}

void TextField::setLeftView(const Ref<View> &view)
{
    // The old view is detached first, so a replacement never leaves two views at the left edge.
    if (m_leftView)
        m_leftView->removeFromSuperview();
    m_leftView = view;
    if (view) {
        // With interaction off, hitTest skips the left view, so a tap on it lands on the field
        // itself.
        view->setUserInteractionEnabled(false);
        addSubview(view);
    }
    // Called directly, because addSubview does not lay out the field by itself.
    layoutSubviews();
}

QRectF TextField::textRect() const
{
    const double left = m_leftView ? m_leftView->frame().width() : 0;
    // The left view's width replaces the 4-point left padding, and the right side always keeps 4.
    // For a 200-wide field with a 30-wide left view, the text runs from x 30 to 196.
    return bounds().adjusted(left + (m_leftView ? 0 : 4), 0, -4, 0);
}

void TextField::layoutSubviews()
{
    if (m_leftView) {
        const QSizeF size = m_leftView->frame().size();
        // Keeps the left view's size and centres it vertically at x 0.
        m_leftView->setFrame(QRectF(0, (bounds().height() - size.height()) / 2, size.width(), size.height()));
    }
}

void TextField::pressReturn()
{
    if (onShouldReturn)
        onShouldReturn(*this);
}

void TextField::endTracking(const QPointF &local)
{
    Control::endTracking(local);
    // Focus is taken only on a release that stays near the field, after Control's own tracking has
    // ended.
    if (isEnabled() && isNearInside(local))
        becomeFirstResponder();
}

} // namespace vk
