// The freedesktop notification call over QtDBus.
#include "platform/services/DesktopNotifier.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QVariantMap>

namespace vk {

namespace {
const QString kService = QStringLiteral("org.freedesktop.Notifications");
}

bool DesktopNotifier::isServiceAvailable()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return false;
    // A running service is enough; failing that, one the bus can start on request also counts. A
    // failed bus query reads as false or as an empty list.
    if (bus.interface()->isServiceRegistered(kService).value())
        return true;
    return bus.interface()->activatableServiceNames().value().contains(kService);
}

bool DesktopNotifier::show(const QString &title, const QString &body)
{
    if (!isServiceAvailable())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(
        kService, QStringLiteral("/org/freedesktop/Notifications"), kService, QStringLiteral("Notify"));
    // Notify arguments in the specification's order: application name, 0 to open a new
    // notification rather than replace one, no icon, summary, body, no actions, no hints, and -1
    // for the server's default expiry.
    call << QStringLiteral("Vakonett") << uint(0) << QString() << title << body << QStringList()
         << QVariantMap() << int(-1);
    // Not waited for: a slow notification daemon must not hold the app.
    return QDBusConnection::sessionBus().send(call);
}

} // namespace vk
