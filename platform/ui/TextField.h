// A single-line text input with placeholder, secure entry and a left margin view.
#pragma once

#include "platform/ui/Control.h"
#include "platform/ui/TextInput.h"

namespace vk {

class TextField final : public Control, public TextInput
{
public:
    static Ref<TextField> create(const QRectF &frame = {});

    [[nodiscard]] const char *typeName() const override { return "TextField"; }

    [[nodiscard]] const QString &placeholder() const { return m_placeholder; }
    void setPlaceholder(const QString &placeholder);
    [[nodiscard]] const QColor &placeholderColor() const { return m_placeholderColor; }
    [[nodiscard]] bool isSecureTextEntry() const { return m_secure; }
    void setSecureTextEntry(bool secure);
    // A view shown at the field's left edge; the text starts after it.
    [[nodiscard]] const Ref<View> &leftView() const { return m_leftView; }
    void setLeftView(const Ref<View> &view);
    // The rectangle, in the field's coordinates, where text is edited.
    [[nodiscard]] QRectF textRect() const;

    // Return key: runs onShouldReturn (which usually moves the focus or submits).
    void pressReturn() override;
    std::function<bool(TextField &)> onShouldReturn;

    [[nodiscard]] bool canBecomeFirstResponder() const override { return isEditable(); }
    void endTracking(const QPointF &local) override;

protected:
    TextField();
    View &inputView() override { return *this; }
    void textStateChanged() override { setNeedsDisplay(); }
    void layoutSubviews() override;

private:
    QString m_placeholder;
    QColor m_placeholderColor = QColor(0xc7, 0xc7, 0xcd);
    bool m_secure = false;
    Ref<View> m_leftView;
};

} // namespace vk
