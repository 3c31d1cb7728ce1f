// Alerts as the app asks them.
#include "app/shell/Alerts.h"

#include "platform/ui/AlertCenter.h"

namespace vk {

Ref<AlertView> Alerts::show(
    const QString &title, const QString &message, AlertButton cancelButton, QList<AlertButton> otherButtons)
{
    AlertContent content;
    content.title = title;
    content.message = message;
    content.cancelButton = cancelButton.title;
    // The buttons in the alert's order: the cancel button first when there is one.
    QList<std::function<void()>> actions;
    if (!cancelButton.title.isEmpty())
        actions.append(std::move(cancelButton.pressed));
    for (AlertButton &button : otherButtons) {
        content.otherButtons.append(button.title);
        actions.append(std::move(button.pressed));
    }
    content.onButton = [actions = std::move(actions)](AlertView &, int index) {
        if (index >= 0 && index < actions.size() && actions[index])
            actions[index]();
    };
    return m_center.show(std::move(content));
}

void Alerts::showOffline(const QString &title)
{
    show(title,
        QStringLiteral("Det ser ut som om du er offline. Sjekk internettilkoblingen din og prøv igjen."),
        QStringLiteral("OK"));
}

} // namespace vk
