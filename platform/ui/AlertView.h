// One modal alert: title, message, buttons (cancel first), an optional secure text field, a tag.
#pragma once

#include "platform/ui/View.h"

#include <QStringList>

namespace vk {

class AlertCenter;
class Button;
class TextField;

struct AlertContent
{
    QString title;
    QString message;
    // Empty: no cancel button. The cancel button has index 0 and the others follow; without one the
    // others start at 0.
    QString cancelButton;
    QStringList otherButtons;
    bool secureTextEntry = false;
    int tag = 0;
    // Receives the pressed button's index; the alert has been dismissed when it runs.
    std::function<void(class AlertView &, int buttonIndex)> onButton;
};

class AlertView final : public std::enable_shared_from_this<AlertView>
{
public:
    [[nodiscard]] const QString &title() const { return m_spec.title; }
    [[nodiscard]] const QString &message() const { return m_spec.message; }
    [[nodiscard]] int tag() const { return m_spec.tag; }
    [[nodiscard]] bool hasCancelButton() const { return !m_spec.cancelButton.isEmpty(); }
    [[nodiscard]] QStringList buttonTitles() const;
    [[nodiscard]] QString buttonTitle(int index) const;
    [[nodiscard]] int buttonIndex(const QString &title) const;
    [[nodiscard]] bool hasTextField() const { return m_spec.secureTextEntry; }
    [[nodiscard]] QString textFieldText() const;
    [[nodiscard]] const Ref<TextField> &textField() const { return m_textField; }
    [[nodiscard]] bool isVisible() const { return m_visible; }
    // The box drawn on screen (for the renderer and the automation driver).
    [[nodiscard]] const Ref<View> &box() const { return m_box; }

    // As if the member pressed the button: the alert goes away and the delegate runs.
    void pressButton(int index);
    // Removes the alert without an answer.
    void dismiss();

private:
    friend class AlertCenter;
    AlertView(AlertCenter &center, AlertContent content);

    AlertCenter &m_center;
    AlertContent m_spec;
    Ref<View> m_box;
    Ref<TextField> m_textField;
    bool m_visible = true;
};

} // namespace vk
