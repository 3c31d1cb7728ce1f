// QtReachability's connection probe against a loopback listener that comes and goes.
#include "support/WaitFor.h"

#include "platform/core/QtRunLoop.h"
#include "platform/services/QtReachability.h"

#include <QTcpServer>
#include <gtest/gtest.h>

namespace vk {
namespace {

TEST(QtReachabilityTest, ProbeReportsEachChangeOfTheProbeHost)
{
    QTcpServer host;
    ASSERT_TRUE(host.listen(QHostAddress::LocalHost));
    const quint16 port = host.serverPort();
    QtRunLoop loop;
    QtReachability reachability(loop, { QStringLiteral("127.0.0.1:%1").arg(port), false, 0.1, 1 });
    QList<bool> changes;
    reachability.changed.connect([&](bool reachable) { changes << reachable; });

    EXPECT_TRUE(reachability.isReachable()) << "reachable until a probe says otherwise";
    reachability.startNotifier();
    spinFor(0.3);
    EXPECT_TRUE(changes.isEmpty());

    host.close();
    ASSERT_TRUE(waitFor([&] { return !reachability.isReachable(); }));
    ASSERT_TRUE(host.listen(QHostAddress::LocalHost, port));
    ASSERT_TRUE(waitFor([&] { return reachability.isReachable(); }));
    EXPECT_EQ(changes, QList<bool>({ false, true }));
}

} // namespace
} // namespace vk
