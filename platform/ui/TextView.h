// A multi-line text view, editable or read-only.
#pragma once

#include "platform/ui/Control.h"
#include "platform/ui/TextInput.h"

namespace vk {

// Multi-line counterpart of the text field. Control supplies touch tracking, and TextInput
// supplies the text, focus and editing callbacks. inputView returns the view itself, so the
// screen's focus is set on this view.
class TextView final : public Control, public TextInput
{
public:
    static Ref<TextView> create(const QRectF &frame = {});

    [[nodiscard]] const char *typeName() const override { return "TextView"; }

    [[nodiscard]] bool isSelectable() const { return m_selectable; }
    void setSelectable(bool selectable) { m_selectable = selectable; }
    // Inner margin between the frame and the text.
    [[nodiscard]] const EdgeInsets &textInsets() const { return m_insets; }
    void setTextInsets(const EdgeInsets &insets);

    // The line break goes through insertText and so through replaceText. A read-only view or a
    // refusing shouldChangeText drops it, and onTextChanged runs as for typed text.
    void pressReturn() override { insertText(QStringLiteral("\n")); }
    [[nodiscard]] bool canBecomeFirstResponder() const override { return isEditable(); }
    void endTracking(const QPointF &local) override;
    [[nodiscard]] QSizeF sizeThatFits(const QSizeF &size) const override;

protected:
    TextView();
    View &inputView() override { return *this; }
    void textStateChanged() override { setNeedsDisplay(); }

private:
    bool m_selectable = true;
    // Default inner margins, used both for drawing and by sizeThatFits.
    EdgeInsets m_insets { 8, 5, 8, 5 };
};

} // namespace vk
