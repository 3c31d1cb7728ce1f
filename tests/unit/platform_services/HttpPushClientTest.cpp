// HttpPushClient against a loopback push backend: registration, kept installation, long-poll, eventual save.
#include "support/LocalHttpServer.h"
#include "support/SecretLogCheck.h"
#include "support/WaitFor.h"

#include "platform/core/QtRunLoop.h"
#include "platform/net/QtHttpClient.h"
#include "platform/services/DesktopNotifier.h"
#include "platform/services/HttpPushClient.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>

namespace vk {
namespace {

// A notifier that records instead of talking to D-Bus.
class RecordingNotifier final : public DesktopNotifier
{
public:
    bool show(const QString &title, const QString &body) override
    {
        shown << title + QStringLiteral(": ") + body;
        return true;
    }
    QStringList shown;
};

class HttpPushClientTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(server.listen());
        serveBackend();
        settings.baseUrl = server.url("/");
        settings.applicationId = QStringLiteral("vakonett-test");
        settings.clientKey = secrets::clientKey;
        settings.stateFile = dir.filePath(QStringLiteral("push-installation.json"));
        settings.retrySeconds = 0.2;
        settings.pollWaitSeconds = 2;
        restartClient();
    }

    // The backend's installation endpoint: checks the keys and echoes the installation.
    void serveBackend()
    {
        server.route("/push/installations", [this](const LocalHttpRequest &request) {
            if (request.header("X-Push-Client-Key") != secrets::clientKey.toUtf8()
                || request.header("X-Push-Application-Id") != "vakonett-test")
                return LocalHttpResponse::text("{}", "application/json", 401);
            QJsonObject installation = QJsonDocument::fromJson(request.body).object();
            const bool known
                = installations.contains(installation.value(QStringLiteral("installationId")).toString());
            installations.insert(
                installation.value(QStringLiteral("installationId")).toString(), installation);
            return LocalHttpResponse::text(
                QJsonDocument(installation).toJson(), "application/json", known ? 200 : 201);
        });
        server.setHandler([](const LocalHttpRequest &request) {
            if (request.path().endsWith("/notifications"))
                return LocalHttpResponse::held(); // long-poll: answered by the test
            return LocalHttpResponse::text("{}", "application/json");
        });
    }

    void restartClient()
    {
        client.reset();
        client = std::make_unique<HttpPushClient>(http, loop, notifier, settings);
        client->deviceTokenReceived.connect([this](const QByteArray &token) { tokens << token; });
        client->registrationFailed.connect([this](const QString &error) { failures << error; });
        client->notificationReceived.connect([this](const QJsonObject &n) { notifications << n; });
    }

    // What the app does at launch and when the token arrives.
    void registerLikeTheApp()
    {
        client->registerForRemoteNotifications();
        ASSERT_TRUE(waitFor([&] { return !tokens.isEmpty(); }));
        client->setDeviceTokenFromData(tokens.last());
        client->saveInBackground();
    }

    [[nodiscard]] QByteArray pollPath() const
    {
        return "/push/installations/" + client->installationId().toLatin1() + "/notifications";
    }

    QTemporaryDir dir;
    LocalHttpServer server;
    QtRunLoop loop;
    QtHttpClient http { loop };
    RecordingNotifier notifier;
    PushSettings settings;
    std::unique_ptr<HttpPushClient> client;
    QMap<QString, QJsonObject> installations;
    QList<QByteArray> tokens;
    QStringList failures;
    QList<QJsonObject> notifications;
};

TEST_F(HttpPushClientTest, RegistrationCreatesAKeptTokenAndInstallationTheBackendKnows)
{
    const QString installationId = client->installationId();
    EXPECT_EQ(installationId.size(), 36) << "the installation id is there before any answer";

    registerLikeTheApp();
    ASSERT_EQ(tokens.size(), 1);
    EXPECT_EQ(tokens.first().size(), 32);
    EXPECT_EQ(client->deviceToken(), QString::fromLatin1(tokens.first().toHex()));
    EXPECT_EQ(client->deviceToken(), client->deviceToken().toLower());
    ASSERT_TRUE(waitFor([&] { return installations.contains(installationId); }));
    const QJsonObject stored = installations.value(installationId);
    EXPECT_EQ(stored.value(QStringLiteral("deviceToken")).toString(), client->deviceToken());
    EXPECT_EQ(stored.value(QStringLiteral("deviceType")).toString(), QStringLiteral("desktop"));
    EXPECT_EQ(stored.value(QStringLiteral("badge")).toInt(), 0);
    struct stat status
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(settings.stateFile).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u) << "the kept installation is the owner's alone";

    const QString token = client->deviceToken();
    restartClient();
    EXPECT_EQ(client->installationId(), installationId);
    EXPECT_EQ(client->deviceToken(), token);
    client->registerForRemoteNotifications();
    ASSERT_TRUE(waitFor([&] { return tokens.size() == 2; }));
    EXPECT_EQ(tokens[1], tokens[0]) << "the same device token in a later run";
}

TEST_F(HttpPushClientTest, DeliveredNotificationsAreShownEmittedAndSetTheBadge)
{
    registerLikeTheApp();
    ASSERT_TRUE(waitFor([&] { return server.heldCount(pollPath()) == 1; }));
    const QByteArray batch
        = R"({"notifications":[{"id":"n1","title":"Ny match!","alert":"Du har blitt matchet med Kari! ","badge":3,"payload":{"kind":"match"}}]})";
    ASSERT_TRUE(server.answerHeld(pollPath(), LocalHttpResponse::text(batch, "application/json")));

    ASSERT_TRUE(waitFor([&] { return notifications.size() == 1; }));
    EXPECT_EQ(notifications.first().value(QStringLiteral("title")).toString(), QStringLiteral("Ny match!"));
    EXPECT_EQ(notifications.first()[QStringLiteral("payload")][QStringLiteral("kind")].toString(),
        QStringLiteral("match"));
    EXPECT_EQ(notifier.shown, QStringList { QStringLiteral("Ny match!: Du har blitt matchet med Kari! ") });
    EXPECT_EQ(client->badge(), 3);
    EXPECT_TRUE(waitFor([&] { return server.heldCount(pollPath()) == 1; })) << "polls again at once";
    EXPECT_EQ(server.requests().last().target, pollPath() + "?wait=2&after=0")
        << "n1 is not one of the backend's ids";
}

// Each poll confirms the newest notification the installation has, across runs too, so the backend can keep
// every later one until it surely arrived; one handed out again is not shown twice.
TEST_F(HttpPushClientTest, PollsConfirmTheNewestNotificationAndRepeatsAreNotShownAgain)
{
    registerLikeTheApp();
    const auto answer = [&](const QByteArray &ids) {
        QByteArray batch = R"({"notifications":[)";
        for (const QByteArray &id : ids.split(','))
            batch += R"({"id":")" + id + R"(","title":"Ny melding fra Kari","alert":"Hei","badge":1},)";
        batch.chop(1);
        ASSERT_TRUE(waitFor([&] { return server.heldCount(pollPath()) == 1; }));
        ASSERT_TRUE(server.answerHeld(pollPath(), LocalHttpResponse::text(batch + "]}", "application/json")));
    };
    answer("16,17");
    ASSERT_TRUE(waitFor([&] { return notifications.size() == 2; }));
    ASSERT_TRUE(waitFor([&] { return server.heldCount(pollPath()) == 1; }));
    EXPECT_EQ(server.requests().last().target, pollPath() + "?wait=2&after=17");

    answer("17,18");
    ASSERT_TRUE(waitFor([&] { return notifications.size() == 3; }));
    ASSERT_TRUE(waitFor([&] { return server.heldCount(pollPath()) == 1; }));
    EXPECT_EQ(notifier.shown.size(), 3) << "17 came twice and was shown once";
    EXPECT_EQ(server.requests().last().target, pollPath() + "?wait=2&after=18");

    restartClient();
    registerLikeTheApp();
    ASSERT_TRUE(waitFor([&] { return server.heldCount(pollPath()) >= 1; }));
    EXPECT_EQ(server.requests().last().target, pollPath() + "?wait=2&after=18") << "kept across runs";
}

TEST_F(HttpPushClientTest, SaveEventuallyRetriesUntilTheBackendIsBackAndAcrossRuns)
{
    registerLikeTheApp();
    ASSERT_TRUE(waitFor([&] { return installations.size() == 1; }));
    const quint16 port = server.port();
    server.close();

    client->setBadge(0);
    client->saveEventually();
    spinFor(0.5); // fails and retries while the backend is away
    restartClient(); // and the app is restarted meanwhile

    installations.clear();
    server.clearRequests();
    ASSERT_TRUE(server.listen(port));
    ASSERT_TRUE(waitFor([&] { return installations.contains(client->installationId()); }, 10));
    spinFor(0.3);
    restartClient();
    spinFor(1.5);
    EXPECT_EQ(server.requestsTo("/push/installations").size(), 1) << "nothing left to save after success";
}

TEST_F(HttpPushClientTest, EventualSaveBeforeTheTokenWaitsForIt)
{
    client->setBadge(0);
    client->saveEventually(); // the app resets the badge before the token has come
    spinFor(0.3);
    EXPECT_TRUE(server.requestsTo("/push/installations").isEmpty());
    registerLikeTheApp();
    ASSERT_TRUE(waitFor([&] { return installations.contains(client->installationId()); }));
}

TEST_F(HttpPushClientTest, OpenedEventsCarryTheInstallationAndThePayload)
{
    client->trackAppOpened(QJsonObject { { QStringLiteral("kind"), QStringLiteral("chat") } });
    ASSERT_TRUE(waitFor([&] { return !server.requestsTo("/push/events/opened").isEmpty(); }));
    const LocalHttpRequest opened = server.requestsTo("/push/events/opened").first();
    const QJsonObject body = QJsonDocument::fromJson(opened.body).object();
    EXPECT_EQ(body.value(QStringLiteral("installationId")).toString(), client->installationId());
    EXPECT_EQ(body[QStringLiteral("payload")][QStringLiteral("kind")].toString(), QStringLiteral("chat"));
    EXPECT_EQ(opened.header("X-Push-Client-Key"), secrets::clientKey.toUtf8());
}

TEST_F(HttpPushClientTest, NoBackendConfiguredFailsTheRegistration)
{
    settings.baseUrl = QUrl();
    restartClient();
    client->registerForRemoteNotifications();
    ASSERT_TRUE(waitFor([&] { return !failures.isEmpty(); }));
    EXPECT_TRUE(tokens.isEmpty());
}

} // namespace
} // namespace vk
