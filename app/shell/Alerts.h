// Alerts as the app asks them: a title, a message and buttons, each with what pressing it does.
#pragma once

#include "platform/ui/AlertView.h"
#include "platform/ui/Geometry.h"

#include <QList>
#include <QString>
#include <functional>

namespace vk {

class AlertCenter;

// A button of an alert and what pressing it does.
struct AlertButton
{
    AlertButton(QString title, std::function<void()> pressed = {})
        : title(std::move(title))
        , pressed(std::move(pressed))
    {
    }
    QString title;
    std::function<void()> pressed;
};

class Alerts final
{
public:
    explicit Alerts(AlertCenter &center)
        : m_center(center)
    {
    }

    // A modal alert: the cancel button (none when its title is empty) and the others, each with what
    // pressing it does; a button without an action only closes the alert.
    Ref<AlertView> show(const QString &title, const QString &message, AlertButton cancelButton,
        QList<AlertButton> otherButtons = {});
    // The offline alert (its title has a variant with three t that the site browser uses).
    void showOffline(const QString &title = QStringLiteral("Ingen internettilkobling"));

private:
    AlertCenter &m_center;
};

} // namespace vk
