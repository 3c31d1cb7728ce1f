// A view that draws text: font, colour, alignment, line count.
#pragma once

#include "platform/text/Font.h"
#include "platform/ui/View.h"

namespace vk {

// Where the text sits across the label's frame.
enum class TextAlignment { Left, Center, Right };

// Built only through create(), since the constructor is protected. Every setter requests a redraw,
// and text, font and line count feed sizeThatFits(). Button drives one as its title, setting text,
// colour, font and alignment.
class Label : public View
{
public:
    static Ref<Label> create(const QRectF &frame = {}, const QString &text = {});

    [[nodiscard]] const char *typeName() const override { return "Label"; }

    [[nodiscard]] const QString &text() const { return m_text; }
    void setText(const QString &text);
    [[nodiscard]] const Font &font() const { return m_font; }
    void setFont(const Font &font);
    [[nodiscard]] const QColor &textColor() const { return m_textColor; }
    void setTextColor(const QColor &color);
    [[nodiscard]] TextAlignment alignment() const { return m_alignment; }
    void setAlignment(TextAlignment alignment);
    // 0 means as many lines as the text needs.
    [[nodiscard]] int numberOfLines() const { return m_lines; }
    void setNumberOfLines(int lines);

    [[nodiscard]] QSizeF sizeThatFits(const QSizeF &size) const override;

protected:
    Label();

private:
    QString m_text;
    Font m_font;
    // Black text and left alignment are the defaults; Button overrides both for its title.
    QColor m_textColor = Qt::black;
    TextAlignment m_alignment = TextAlignment::Left;
    // The default of one line makes sizeThatFits() ignore the width it is given.
    int m_lines = 1;
};

} // namespace vk
