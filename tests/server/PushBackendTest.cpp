// The push backend as the app's push client speaks to it: keys, installations, badge, openings, long-poll.
#include "ServerSuite.h"

#include "server/store/PushStore.h"

#include <future>

namespace vk::server::test {
namespace {

// Fixture for the push backend tests: it makes push clients with or without the application keys
// and registers devices.
class PushBackend : public ServerSuite<>
{
protected:
    // With withKeys false the client sends neither header, which the tests use to check the 401
    // answers.
    static std::unique_ptr<httplib::Client> push(bool withKeys = true)
    {
        auto client = server().client(Site::PushBackend);
        if (withKeys) {
            client->set_default_headers({ { "X-Push-Application-Id", TestServer::pushApplicationId },
                { "X-Push-Client-Key", TestServer::pushClientKey } });
        }
        return client;
    }

    // Registers a new installation with badge 0, expects 201 Created and returns the answer body,
    // which holds the new installationId.
    static nlohmann::json registerDevice(const std::string &token)
    {
        const auto answer = push()->Post("/push/installations",
            nlohmann::json { { "deviceToken", token }, { "deviceType", "desktop" }, { "badge", 0 } }.dump(),
            "application/json");
        EXPECT_EQ(answer->status, 201);
        return json(answer);
    }
};

TEST_F(PushBackend, RequestsWithoutTheApplicationKeysAreRefused)
{
    const auto installation = registerDevice("00ff");
    const std::string path = "/push/installations/" + installation["installationId"].get<std::string>();
    // Missing keys and a wrong client key are both refused with 401, for reads and for creation
    // alike.
    EXPECT_EQ(push(false)->Get(path)->status, 401);
    auto wrong = server().client(Site::PushBackend);
    wrong->set_default_headers(
        { { "X-Push-Application-Id", TestServer::pushApplicationId }, { "X-Push-Client-Key", "wrong" } });
    EXPECT_EQ(wrong->Get(path)->status, 401);
    EXPECT_EQ(wrong->Post("/push/installations", R"({"deviceToken":"ab"})", "application/json")->status, 401);
}

TEST_F(PushBackend, InstallationsAreCreatedReadAndUpdated)
{
    const auto created = registerDevice("a1b2c3");
    const auto id = created["installationId"].get<std::string>();
    // 36 characters is the length of a UUID in its hyphenated text form.
    EXPECT_EQ(id.size(), 36u);
    EXPECT_EQ(created["deviceToken"], "a1b2c3");
    EXPECT_EQ(created["badge"], 0);

    // Posting an existing installationId updates that installation: 200 instead of 201, the same
    // id, and the new device token.
    const auto again = push()->Post("/push/installations",
        nlohmann::json {
            { "installationId", id }, { "deviceToken", "d4e5" }, { "deviceType", "desktop" }, { "badge", 0 } }
            .dump(),
        "application/json");
    EXPECT_EQ(again->status, 200);
    EXPECT_EQ(json(again)["installationId"], id);

    // The PUT changes only the badge; the device token set by the update above is kept.
    const auto badge = push()->Put("/push/installations/" + id, R"({"badge": 3})", "application/json");
    EXPECT_EQ(json(badge)["badge"], 3);
    const auto read = json(push()->Get("/push/installations/" + id));
    EXPECT_EQ(read["deviceToken"], "d4e5");
    EXPECT_EQ(read["badge"], 3);

    // An id in UUID form that names no installation gives 404 for both read and update.
    EXPECT_EQ(push()->Get("/push/installations/00000000-0000-4000-8000-000000000000")->status, 404);
    EXPECT_EQ(push()
                  ->Put("/push/installations/00000000-0000-4000-8000-000000000000", R"({"badge": 0})",
                      "application/json")
                  ->status,
        404);
}

TEST_F(PushBackend, AClientChosenInstallationIdIsKeptAndOnlyAUuidIsAccepted)
{
    // A UUID chosen by the client is kept as the installation's id and answered with 201.
    const std::string chosen = "3f2b8a10-4c5d-4e6f-8a7b-9c0d1e2f3a4b";
    const auto created = push()->Post("/push/installations",
        nlohmann::json { { "installationId", chosen }, { "deviceToken", "abcd" } }.dump(),
        "application/json");
    EXPECT_EQ(created->status, 201);
    EXPECT_EQ(json(created)["installationId"], chosen);
    EXPECT_EQ(json(push()->Get("/push/installations/" + chosen))["deviceToken"], "abcd");

    const auto refused = push()->Post("/push/installations",
        nlohmann::json { { "installationId", "../../etc" }, { "deviceToken", "abcd" } }.dump(),
        "application/json");
    // An installationId that is not a UUID, here a traversal path, is refused with 400.
    EXPECT_EQ(refused->status, 400);
}

TEST_F(PushBackend, BadBodiesAreRefusedAndChangeNothing)
{
    const auto id = registerDevice("cafe")["installationId"].get<std::string>();
    // Text that is not JSON, a JSON array, a negative badge, a badge given as a string, and the
    // device token "xyz" are each refused with 400 on both update and create.
    for (const char *bad :
        { "not json", "[1,2]", R"({"badge": -1})", R"({"badge": "2"})", R"({"deviceToken": "xyz"})" }) {
        EXPECT_EQ(push()->Put("/push/installations/" + id, bad, "application/json")->status, 400) << bad;
        EXPECT_EQ(push()->Post("/push/installations", bad, "application/json")->status, 400) << bad;
    }
    // After all the refusals the installation still has its first token and badge 0.
    const auto read = json(push()->Get("/push/installations/" + id));
    EXPECT_EQ(read["deviceToken"], "cafe");
    EXPECT_EQ(read["badge"], 0);

    // A 200 KiB body is refused with 413, whatever its content.
    const auto oversized
        = push()->Post("/push/installations", std::string(200 * 1024, ' '), "application/json");
    ASSERT_TRUE(oversized);
    EXPECT_EQ(oversized->status, 413);
}

TEST_F(PushBackend, LongPollWaitsDeliversOnceAndEmptiesTheQueue)
{
    const auto id = registerDevice("beef")["installationId"].get<std::string>();
    const auto started = std::chrono::steady_clock::now();
    // With an empty queue a one-second wait holds the request for about that long; 900 ms is
    // accepted to allow for timer slack, and the answer is an empty list.
    const auto empty = json(push()->Get("/push/installations/" + id + "/notifications?wait=1"));
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(900));
    EXPECT_TRUE(empty["notifications"].empty());

    // Notifications are queued directly in the store; the payload string is delivered parsed as a
    // JSON object.
    server().context().push.queue(id, "Ny match!", "Du har blitt matchet med Kari! ", R"({"kind":"match"})");
    server().context().push.queue(id, "Ny melding fra Kari", "Ny melding fra Kari", "{}");
    const auto delivered
        = json(push()->Get("/push/installations/" + id + "/notifications?wait=30"))["notifications"];
    ASSERT_EQ(delivered.size(), 2u);
    EXPECT_EQ(delivered[0]["title"], "Ny match!");
    EXPECT_EQ(delivered[0]["payload"]["kind"], "match");
    // The second notification's badge is 2, so the badge counts what has been queued for the
    // installation.
    EXPECT_EQ(delivered[1]["badge"], 2);
    // A poll without "after" removes what it delivered, so the next poll finds nothing.
    EXPECT_TRUE(
        json(push()->Get("/push/installations/" + id + "/notifications?wait=0"))["notifications"].empty());

    // wait must be a whole number from 0 to 30: 31, -1 and a word are each refused with 400.
    for (const char *wait : { "31", "-1", "soon" })
        EXPECT_EQ(push()->Get("/push/installations/" + id + "/notifications?wait=" + wait)->status, 400)
            << wait;
}

// A client that says which notifications it has gets each one until it confirms it: an answer lost with a
// client gone while its poll waited (an app stopped and started again) is handed out to the next poll.
TEST_F(PushBackend, NotificationsPolledWithAfterStayUntilConfirmed)
{
    const auto id = registerDevice("cafe")["installationId"].get<std::string>();
    const auto poll = [&](const std::string &after) {
        return json(push()->Get(
            "/push/installations/" + id + "/notifications?wait=0&after=" + after))["notifications"];
    };
    server().context().push.queue(id, "Ny melding fra Kari", "Ny melding fra Kari", "{}");
    // With after=0 every queued notification is delivered but kept, so a repeated poll gets the
    // same one with the same id.
    const auto lost = poll("0");
    ASSERT_EQ(lost.size(), 1u);
    const auto again = poll("0");
    ASSERT_EQ(again.size(), 1u) << "the first answer is not confirmed yet";
    EXPECT_EQ(again[0]["id"], lost[0]["id"]);

    server().context().push.queue(id, "Ny match!", "Du har blitt matchet med Ola! ", "{}");
    // Giving the id of the last notification received confirms it and everything before it, so
    // only the newer notification comes back.
    const auto next = poll(again[0]["id"].get<std::string>());
    ASSERT_EQ(next.size(), 1u);
    EXPECT_EQ(next[0]["title"], "Ny match!");
    EXPECT_TRUE(poll(next[0]["id"].get<std::string>()).empty());
    // Confirmed notifications are removed, so even after=0 finds nothing.
    EXPECT_TRUE(poll("0").empty()) << "confirmed notifications are gone";

    // With the queue empty, a new notification still gets a later id than the one confirmed last.
    server().context().push.queue(id, "Ny melding fra Ola", "Ny melding fra Ola", "{}");
    // The new notification's id comes after the last one confirmed, so passing that id still
    // returns it.
    const auto later = poll(next[0]["id"].get<std::string>());
    ASSERT_EQ(later.size(), 1u);
    EXPECT_EQ(later[0]["title"], "Ny melding fra Ola");

    // "after" must be a number that is not negative: -1, a word and an empty value are each
    // refused with 400.
    for (const char *after : { "-1", "soon", "" })
        EXPECT_EQ(
            push()->Get("/push/installations/" + id + "/notifications?wait=0&after=" + after)->status, 400)
            << after;
}

TEST_F(PushBackend, AParkedPollIsAnsweredByAPushSentMeanwhile)
{
    const auto sender = server().addMember("Ingrid");
    const auto reader = server().addMember("Sindre", "gutt");
    ASSERT_TRUE(server().addMatch(sender, reader));
    const auto installation = registerDevice("0b0c")["installationId"].get<std::string>();
    get("/php/updateDeviceToken.php", { { "userid", id(reader) }, { "devicetoken", installation } });

    // Counts the parked replies first; awaitParked then waits until one more is parked, so the
    // push below is sent only once the poll is waiting.
    const auto parkedBefore = server().parkedReplies();
    auto client = push();
    // The read timeout of 60 seconds is longer than the 30 second wait, so the client never gives
    // up first.
    client->set_read_timeout(std::chrono::seconds(60));
    auto poll = std::async(std::launch::async,
        [&] { return client->Get("/push/installations/" + installation + "/notifications?wait=30"); });
    ASSERT_TRUE(server().awaitParked(parkedBefore + 1));
    ASSERT_EQ(getAs(sender.id, "/php/sendPush.php",
                  { { "fromuser", "Ingrid" }, { "touser", id(reader) }, { "title", "Ny melding fra Ingrid" },
                      { "msg", "Ny melding fra Ingrid" }, { "pushMode", "debug" } })
                  ->status,
        200);
    // Woken by the push, not by the end of its wait (which would have brought nothing).
    const auto answer = poll.get();
    ASSERT_TRUE(answer);
    ASSERT_EQ(answer->status, 200);
    const auto notifications = json(answer)["notifications"];
    ASSERT_EQ(notifications.size(), 1u);
    EXPECT_EQ(notifications[0]["title"], "Ny melding fra Ingrid");
    // The parked count is back where it started, so the poll's reply was released rather than left
    // parked.
    EXPECT_EQ(server().parkedReplies(), parkedBefore);
}

// A device that never polls holds the newest notifications only, however many come.
TEST_F(PushBackend, AQueueKeepsTheNewestNotificationsUpToItsCap)
{
    const auto id = registerDevice("c0de")["installationId"].get<std::string>();
    // Five more than the cap are queued, so the five oldest are dropped and the first kept is
    // number 6.
    const int sent = PushStore::maxQueued + 5;
    for (int i = 1; i <= sent; ++i)
        ASSERT_TRUE(server().context().push.queue(id, "Varsel " + std::to_string(i), "", "{}"));
    const auto kept
        = json(push()->Get("/push/installations/" + id + "/notifications?wait=0"))["notifications"];
    ASSERT_EQ(kept.size(), static_cast<std::size_t>(PushStore::maxQueued));
    EXPECT_EQ(kept.front()["title"], "Varsel 6");
    EXPECT_EQ(kept.back()["title"], "Varsel " + std::to_string(sent));
    // The badge still counts every notification that came.
    EXPECT_EQ(kept.back()["badge"], sent);
}

TEST_F(PushBackend, OpeningsAndAnalyticsAreKept)
{
    const auto id = registerDevice("f00d")["installationId"].get<std::string>();
    // An opening event for a known installation is accepted with 200; an unknown installationId
    // gives 404.
    EXPECT_EQ(push()
                  ->Post("/push/events/opened",
                      nlohmann::json { { "installationId", id }, { "payload", { { "a", 1 } } } }.dump(),
                      "application/json")
                  ->status,
        200);
    EXPECT_EQ(
        push()->Post("/push/events/opened", R"({"installationId": "nobody"})", "application/json")->status,
        404);

    auto analytics = server().client(Site::PushBackend);
    const std::string events = R"({"events":[{"time":"2024-06-01T12:00:00Z","event":"Match"}]})";
    // The analytics endpoint needs its own key header: without it 401, with it 200, and an event
    // whose time is a number is refused with 400.
    EXPECT_EQ(analytics->Post("/analytics/events", events, "application/json")->status, 401);
    analytics->set_default_headers({ { "X-Analytics-Key", TestServer::analyticsKey } });
    EXPECT_EQ(analytics->Post("/analytics/events", events, "application/json")->status, 200);
    EXPECT_EQ(
        analytics->Post("/analytics/events", R"({"events":[{"time":1}]})", "application/json")->status, 400);
}

} // namespace
} // namespace vk::server::test
