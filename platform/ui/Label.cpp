// Labels.
#include "platform/ui/Label.h"

#include "platform/text/FontBook.h"

namespace vk {

Label::Label()
{
    // Labels let touches pass through to the views beneath them.
    setUserInteractionEnabled(false);
}

Ref<Label> Label::create(const QRectF &frame, const QString &text)
{
    Ref<Label> label(new Label());
    label->setFrame(frame);
    // The text is stored directly rather than through setText().
    label->m_text = text;
    return label;
}

void Label::setText(const QString &text)
{
    // The same text returns without requesting a redraw.
    if (text == m_text)
        return;
    m_text = text;
    setNeedsDisplay();
}

void Label::setFont(const Font &font)
{
    m_font = font;
    setNeedsDisplay();
}

void Label::setTextColor(const QColor &color)
{
    m_textColor = color;
    setNeedsDisplay();
}

void Label::setAlignment(TextAlignment alignment)
{
    m_alignment = alignment;
    setNeedsDisplay();
}

void Label::setNumberOfLines(int lines)
{
    m_lines = lines;
    setNeedsDisplay();
}

QSizeF Label::sizeThatFits(const QSizeF &size) const
{
    // A single-line label passes 0 as the width instead of the given one; a multi-line label
    // measures within size.width(), up to m_lines lines.
    const double maxWidth = m_lines == 1 ? 0 : size.width();
    return FontBook::measure(m_text, m_font, maxWidth, m_lines);
}

} // namespace vk
