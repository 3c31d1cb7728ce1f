// Multi-line text views.
#include "platform/ui/TextView.h"

#include "platform/text/FontBook.h"

namespace vk {

TextView::TextView()
{
    setBackgroundColor(Qt::white);
    setFont(Font::system(12));
}

Ref<TextView> TextView::create(const QRectF &frame)
{
    Ref<TextView> view(new TextView());
    view->setFrame(frame);
    return view;
}

void TextView::setTextInsets(const EdgeInsets &insets)
{
    m_insets = insets;
    setNeedsDisplay();
}

void TextView::endTracking(const QPointF &local)
{
    Control::endTracking(local);
    // An enabled, editable view takes the keyboard focus when a tap ends near it.
    if (isEnabled() && isEditable() && isNearInside(local))
        becomeFirstResponder();
}

QSizeF TextView::sizeThatFits(const QSizeF &size) const
{
    // Measures the text at the width left inside the left and right insets and keeps the proposed
    // width; only the height follows the text. With a width of 320 and side insets of 5 each, the
    // text is measured 310 wide.
    const double inner = size.width() - m_insets.left - m_insets.right;
    const QSizeF text = FontBook::measure(this->text(), font(), inner, 0);
    return { size.width(), text.height() + m_insets.top + m_insets.bottom };
}

} // namespace vk
