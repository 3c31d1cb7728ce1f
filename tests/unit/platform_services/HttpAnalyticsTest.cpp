// HttpAnalytics: the events file and batches to a loopback collector, kept while the collector is away.
#include "support/LocalHttpServer.h"
#include "support/SecretLogCheck.h"
#include "support/WaitFor.h"

#include "platform/core/QtRunLoop.h"
#include "platform/net/QtHttpClient.h"
#include "platform/services/HttpAnalytics.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace vk {
namespace {

QStringList sentEvents(const LocalHttpServer &server)
{
    QStringList names;
    for (const LocalHttpRequest &request : server.requestsTo("/collect")) {
        for (const QJsonValue &event :
            QJsonDocument::fromJson(request.body)[QStringLiteral("events")].toArray())
            names << event[QStringLiteral("event")].toString();
    }
    return names;
}

TEST(HttpAnalyticsTest, EventsGoToTheFileAndInBatchesToTheCollector)
{
    QTemporaryDir dir;
    LocalHttpServer server;
    ASSERT_TRUE(server.listen());
    QtRunLoop loop;
    QtHttpClient http(loop);
    AnalyticsSettings settings { dir.filePath(QStringLiteral("analytics.jsonl")), server.url("/collect"), 0.2,
        2 };
    HttpAnalytics analytics(http, loop, settings);
    analytics.start(secrets::analyticsKey);

    analytics.track(QStringLiteral("Search for matches"));
    analytics.track(QStringLiteral("Match")); // a full batch goes at once
    ASSERT_TRUE(server.waitForRequests(1));
    EXPECT_EQ(server.requests().first().header("X-Analytics-Key"), secrets::analyticsKey.toUtf8());
    analytics.track(QStringLiteral("Message sent")); // sent when the batch time has passed
    ASSERT_TRUE(waitFor([&] { return sentEvents(server).size() == 3; }));
    EXPECT_EQ(sentEvents(server), QStringList({ "Search for matches", "Match", "Message sent" }));

    QFile file(settings.eventFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().trimmed().split('\n');
    ASSERT_EQ(lines.size(), 3);
    const QJsonObject first = QJsonDocument::fromJson(lines.first()).object();
    EXPECT_EQ(first.value(QStringLiteral("event")).toString(), QStringLiteral("Search for matches"));
    EXPECT_TRUE(
        QDateTime::fromString(first.value(QStringLiteral("time")).toString(), Qt::ISODateWithMs).isValid());
}

TEST(HttpAnalyticsTest, EventsWaitWhileTheCollectorFails)
{
    LocalHttpServer server;
    ASSERT_TRUE(server.listen());
    int refusals = 1;
    server.route("/collect", [&](const LocalHttpRequest &) {
        return refusals-- > 0 ? LocalHttpResponse::text("busy", "text/plain", 503)
                              : LocalHttpResponse::text("{}");
    });
    QtRunLoop loop;
    QtHttpClient http(loop);
    HttpAnalytics analytics(http, loop, AnalyticsSettings { {}, server.url("/collect"), 0.2, 1 });
    analytics.start(secrets::analyticsKey);
    analytics.track(QStringLiteral("Match"));
    ASSERT_TRUE(waitFor([&] { return server.requestsTo("/collect").size() == 2; }));
    EXPECT_TRUE(waitFor([&] { return analytics.unsentCount() == 0; }));
    EXPECT_EQ(sentEvents(server), QStringList({ "Match", "Match" }));
}

} // namespace
} // namespace vk
