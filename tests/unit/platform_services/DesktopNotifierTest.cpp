// DesktopNotifier against a notification service registered on the session bus by the test itself.
#include "support/WaitFor.h"

#include "platform/services/DesktopNotifier.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <gtest/gtest.h>

namespace vk {
namespace {

// Answers Notify calls as a notification daemon would and keeps what it was asked to show.
class NotificationsService final : public QDBusVirtualObject
{
public:
    QStringList received;

    QString introspect(const QString &) const override { return {}; }
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        if (message.member() != QLatin1String("Notify")
            || message.signature() != QLatin1String("susssasa{sv}i"))
            return false;
        const QList<QVariant> args = message.arguments();
        received << QStringList { args[0].toString(), args[3].toString(), args[4].toString(),
            args[7].toString() }
                        .join(QLatin1Char('|'));
        connection.send(message.createReply(QVariant::fromValue(uint(received.size()))));
        return true;
    }
};

TEST(DesktopNotifierTest, ShowsThroughTheFreedesktopServiceWhenTheBusHasOne)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        GTEST_SKIP() << "no session bus (run inside scripts/with-keyring)";
    const QString name = QStringLiteral("org.freedesktop.Notifications");
    if (bus.interface()->isServiceRegistered(name).value())
        GTEST_SKIP() << "a real notification daemon runs on this bus";

    DesktopNotifier notifier;
    EXPECT_FALSE(notifier.show(QStringLiteral("Ny match!"), QStringLiteral("ingen tjeneste ennå")));

    NotificationsService service;
    ASSERT_TRUE(bus.registerService(name));
    ASSERT_TRUE(bus.registerVirtualObject(QStringLiteral("/org/freedesktop/Notifications"), &service));
    EXPECT_TRUE(notifier.show(QStringLiteral("Ny melding fra Kari"), QStringLiteral("Hei!")));
    EXPECT_TRUE(waitFor([&] { return !service.received.isEmpty(); }));
    EXPECT_EQ(service.received, QStringList { QStringLiteral("Vakonett|Ny melding fra Kari|Hei!|-1") });
    bus.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
    bus.unregisterService(name);
}

} // namespace
} // namespace vk
