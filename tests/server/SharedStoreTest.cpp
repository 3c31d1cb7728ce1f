// Two servers side by side on one PostgreSQL database: what one keeps, the other sees at once (sessions, push
// queues, the user list, failed sign-ins), and writes through both at the same time are all kept. Runs beside
// with-postgresql.
#include "AppQuery.h"
#include "ScratchDatabase.h"
#include "TestServer.h"

#include "server/http/EscapedText.h"
#include "server/store/MatchStore.h"
#include "server/store/PushStore.h"
#include "server/store/SessionStore.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>
#include <thread>

namespace vk::server::test {
namespace {

class SharedStore : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        if (!ScratchDatabase::onPostgres())
            return;
        s_first = std::make_unique<TestServer>(TestServer::Setup {});
        s_second = std::make_unique<TestServer>(TestServer::Setup { .shareStoreOf = s_first.get() });
    }
    static void TearDownTestSuite()
    {
        s_second.reset();
        s_first.reset();
    }
    void SetUp() override
    {
        if (!ScratchDatabase::onPostgres())
            GTEST_SKIP() << "needs a PostgreSQL cluster (tests/server/with-postgresql)";
    }

    static TestServer &first() { return *s_first; }
    static TestServer &second() { return *s_second; }

    static std::unique_ptr<httplib::Client> push(TestServer &server)
    {
        auto client = server.client(Site::PushBackend);
        client->set_default_headers({ { "X-Push-Application-Id", TestServer::pushApplicationId },
            { "X-Push-Client-Key", TestServer::pushClientKey } });
        return client;
    }

    // The member's entry in the user list that the server hands the member.
    static nlohmann::json userNamed(TestServer &server, const Member &member)
    {
        const auto &displayName = member.displayName;
        const auto answer
            = server.client(Site::MatchService)->Get("/php/getAllUsers.php", server.sessionOf(member.id));
        const auto users = nlohmann::json::parse(answer ? answer->body : "", nullptr, false)["users"];
        const auto it = std::find_if(
            users.begin(), users.end(), [&](const auto &user) { return user["displayName"] == displayName; });
        return it == users.end() ? nlohmann::json {} : *it;
    }

private:
    static inline std::unique_ptr<TestServer> s_first;
    static inline std::unique_ptr<TestServer> s_second;
};

TEST_F(SharedStore, TokensAndSessionsIssuedByOneServerAreKnownToTheOther)
{
    const auto member = first().addMember("Ingrid");
    auto site = second().client(Site::MemberSiteLive);
    site->set_basic_auth(TestServer::appUser, TestServer::appPassword);
    const auto signedIn = site->Get(AppQuery::url(
        "/appapi/app_login/", { { "token", first().context().sessions.issueSiteToken(member.id) } }));
    ASSERT_TRUE(signedIn);
    const auto header = signedIn->get_header_value("Set-Cookie");
    const auto cookie = header.substr(0, header.find(';'));
    ASSERT_FALSE(cookie.empty());

    const auto page = first().client(Site::MemberSiteLive)->Get("/profile/view", { { "Cookie", cookie } });
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_NE(page->body.find(member.username), std::string::npos);
    EXPECT_EQ(second().context().sessions.memberOfSession(first().context().sessions.openSession(member.id)),
        member.id);

    // The match service's session cookie, set by signing in through one server, signs in on the other.
    const auto signIn = first()
                            .client(Site::MatchService)
                            ->Get(AppQuery::url("/php/tarvik_login.php",
                                { { "email", member.email }, { "password", TestServer::memberPassword } }));
    ASSERT_TRUE(signIn);
    const auto setCookie = signIn->get_header_value("Set-Cookie");
    const auto session = setCookie.substr(0, setCookie.find(';'));
    const auto matches
        = second()
              .client(Site::MatchService)
              ->Get(AppQuery::url("/php/getMyMatches.php", { { "userid", std::to_string(member.id) } }),
                  { { "Cookie", session } });
    ASSERT_TRUE(matches);
    EXPECT_EQ(matches->status, 200) << matches->body;
}

TEST_F(SharedStore, FailedSignInsCountOnBothServersTogether)
{
    const auto member = first().addMember("Tone");
    const auto signIn = [&](TestServer &server, const char *password) {
        const auto answer = server.client(Site::MatchService)
                                ->Get(AppQuery::url("/php/tarvik_login.php",
                                    { { "email", member.email }, { "password", password } }));
        return answer ? answer->status : 0;
    };
    // Failures alternate between the servers: neither alone has seen the account's five.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(signIn(i % 2 ? second() : first(), "feil passord"), 403) << i;
    EXPECT_EQ(signIn(first(), TestServer::memberPassword), 429);
    EXPECT_EQ(signIn(second(), TestServer::memberPassword), 429);
}

TEST_F(SharedStore, ANotificationQueuedOnOneServerReachesALongPollWaitingOnTheOther)
{
    const auto created = push(first())->Post("/push/installations",
        R"({"deviceToken": "beef", "deviceType": "desktop", "badge": 0})", "application/json");
    ASSERT_TRUE(created);
    const auto id = nlohmann::json::parse(created->body)["installationId"].get<std::string>();

    std::string delivered;
    const auto started = std::chrono::steady_clock::now();
    std::thread poll([&] {
        const auto answer = push(second())->Get("/push/installations/" + id + "/notifications?wait=20");
        delivered = answer ? answer->body : std::string {};
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(first().context().push.queue(id, "Ny melding fra Kari", "Ny melding fra Kari", "{}"));
    poll.join();

    const auto notifications = nlohmann::json::parse(delivered, nullptr, false)["notifications"];
    ASSERT_EQ(notifications.size(), 1u);
    EXPECT_EQ(notifications[0]["title"], "Ny melding fra Kari");
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
}

TEST_F(SharedStore, AChangeMadeOnOneServerShowsInTheOthersUserList)
{
    const auto member = first().addMember("Sigrid");
    ASSERT_FALSE(userNamed(second(), member).is_null());

    const auto moved = first()
                           .client(Site::MatchService)
                           ->Get(AppQuery::url("/php/updateLocation.php",
                                     { { "userid", std::to_string(member.id) }, { "lat", "61.000000" },
                                         { "lon", "9.000000" } }),
                               first().sessionOf(member.id));
    ASSERT_TRUE(moved);
    EXPECT_DOUBLE_EQ(userNamed(second(), member)["lat"].get<double>(), 61.0);
}

TEST_F(SharedStore, MessagesSentThroughBothServersAtOnceAreAllKeptInOrder)
{
    const auto a = first().addMember("Even", "gutt");
    const auto b = first().addMember("Maja");
    auto &matches = first().context().matches;
    matches.judge(a.id, b.id, MatchStore::Verdict::Like);
    matches.judge(b.id, a.id, MatchStore::Verdict::Like);
    matches.addMatch(a.id, b.id);

    constexpr int perServer = 15;
    // Opened before the threads start: sessionOf keeps what it opens in a map of its own.
    const std::map<std::int64_t, httplib::Headers> sessions { { a.id, first().sessionOf(a.id) },
        { b.id, second().sessionOf(b.id) } };
    const auto sendAll = [&](TestServer &server, const Member &from, const Member &to) {
        auto client = server.client(Site::MatchService);
        for (int i = 0; i < perServer; ++i) {
            const auto answer = client->Post("/php/sendMessage.php", sessions.at(from.id),
                AppQuery::form({ { "fromid", std::to_string(from.id) }, { "toid", std::to_string(to.id) },
                    { "message", EscapedText::encode("melding " + std::to_string(i)) } }),
                "application/x-www-form-urlencoded");
            EXPECT_TRUE(answer && answer->body == "SUCCESS") << (answer ? answer->body : "no answer");
        }
    };
    std::thread one([&] { sendAll(first(), a, b); });
    std::thread other([&] { sendAll(second(), b, a); });
    one.join();
    other.join();

    const auto lines = second().context().matches.readConversation(a.id, b.id, std::nullopt);
    ASSERT_TRUE(lines);
    ASSERT_EQ(lines->size(), 2u * perServer);
    for (std::size_t i = 0; i < lines->size(); ++i)
        EXPECT_EQ((*lines)[i].counter, static_cast<int>(i) + 1);
}

} // namespace
} // namespace vk::server::test
