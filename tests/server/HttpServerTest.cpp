// The server's edge, where a client library does not reach: requests sent back to back in one packet, an
// answer that must leave before the request's body arrives, a long answer, requests whose end could be read
// two ways; hundreds of parked polls on a few workers, slow readers and the caps on connections and sessions.
#include "RawConnection.h"
#include "TestServer.h"

#include "server/store/PushStore.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <memory>
#include <thread>
#include <vector>

namespace vk::server::test {
namespace {

class HttpServerTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { s_server = new TestServer(TestServer::Setup {}); }
    static void TearDownTestSuite()
    {
        delete s_server;
        s_server = nullptr;
    }
    static int port() { return s_server->config().address(Site::MatchService).port(); }

    static TestServer *s_server;
};

TestServer *HttpServerTest::s_server = nullptr;

std::size_t occurrences(const std::string &text, const std::string &part)
{
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

TEST_F(HttpServerTest, RequestsSentBackToBackAreEachAnsweredInTurn)
{
    RawConnection connection(port());
    const std::string request = "GET /php/getSchools.php HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    ASSERT_TRUE(connection.send(request + request + request));
    std::string answers;
    for (int i = 0; i < 3 && occurrences(answers, "HTTP/1.1 200") < 3; ++i)
        answers += connection.readAnswer(std::chrono::seconds(5));
    EXPECT_EQ(occurrences(answers, "HTTP/1.1 200"), 3u) << answers.substr(0, 300);
    // The connection goes on serving.
    ASSERT_TRUE(connection.send(request));
    EXPECT_EQ(RawConnection::status(connection.readAnswer(std::chrono::seconds(5))), 200);
}

TEST_F(HttpServerTest, AContinueLeavesBeforeTheBodyIsAwaited)
{
    RawConnection connection(port());
    const std::string body = "fromid=1&toid=2&message=hei";
    ASSERT_TRUE(connection.send("POST /php/sendMessage.php HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                "Content-Type: application/x-www-form-urlencoded\r\nExpect: 100-continue\r\n"
                                "Content-Length: "
        + std::to_string(body.size()) + "\r\n\r\n"));
    ASSERT_TRUE(connection.hasAnswer(std::chrono::seconds(4)));
    ASSERT_TRUE(connection.send(body));
    const auto answer = connection.readAnswer(std::chrono::seconds(5));
    EXPECT_EQ(answer.rfind("HTTP/1.1 100 Continue\r\n\r\n", 0), 0u) << answer;
    // Refused for want of a session, which is read only once the body is there.
    EXPECT_NE(answer.find("HTTP/1.1 403"), std::string::npos) << answer;
}

TEST_F(HttpServerTest, RequestsWhoseEndCouldBeReadTwoWaysAreRefusedAndTheirConnectionClosed)
{
    // Each request is followed by another that a reader who took the first one's end otherwise would answer.
    const std::string next = "GET /php/getSchools.php HTTP/1.1\r\nHost: x\r\n\r\n";
    const std::string post = "POST /php/sendMessage.php HTTP/1.1\r\nHost: x\r\n"
                             "Content-Type: application/x-www-form-urlencoded\r\n";
    const std::string chunkedBody = "5\r\nhei=1\r\n0\r\n\r\n";
    struct Case
    {
        const char *what;
        std::string request;
        int status;
    };
    const Case cases[] = {
        { "two lengths",
            post + "Content-Length: 5\r\nContent-Length: " + std::to_string(5 + next.size()) + "\r\n\r\nhei=1"
                + next,
            400 },
        { "a length and a chunked body",
            post + "Transfer-Encoding: chunked\r\nContent-Length: 5\r\n\r\n" + chunkedBody + next, 400 },
        { "two transfer codings",
            post + "Transfer-Encoding: chunked\r\nTransfer-Encoding: identity\r\n\r\n" + chunkedBody + next,
            400 },
        { "an unknown transfer coding",
            post + "Transfer-Encoding: gzip, chunked\r\n\r\n" + chunkedBody + next, 501 },
        { "a length list", post + "Content-Length: 5, 5\r\n\r\nhei=1" + next, 400 },
        { "a space before the colon", post + "Content-Length : 5\r\n\r\nhei=1" + next, 400 },
        { "a folded field", post + "X-Fylla: a\r\n Content-Length: 5\r\n\r\nhei=1" + next, 400 },
        { "bare line feeds", "POST /php/sendMessage.php HTTP/1.1\nHost: x\nContent-Length: 5\n\nhei=1" + next,
            400 },
        { "a length over the limit, waiting for 100 Continue",
            post + "Expect: 100-continue\r\nContent-Length: 999999999\r\n\r\n", 413 },
        { "a compressed body, waiting for 100 Continue",
            post + "Expect: 100-continue\r\nContent-Encoding: gzip\r\nContent-Length: 5\r\n\r\n", 415 },
        // The library reads no body of a GET: the connection ends with the answer instead.
        { "a body on a GET",
            "GET /php/getSchools.php HTTP/1.1\r\nHost: x\r\nContent-Length: " + std::to_string(next.size())
                + "\r\n\r\n" + next,
            200 },
    };
    for (const auto &row : cases) {
        RawConnection connection(port());
        ASSERT_TRUE(connection.send(row.request)) << row.what;
        const auto answer = connection.readAnswer(std::chrono::seconds(5));
        EXPECT_EQ(RawConnection::status(answer), row.status) << row.what << ": " << answer.substr(0, 200);
        EXPECT_EQ(answer.find("100 Continue"), std::string::npos) << row.what;
        // Nothing more, not the request that followed: the server has closed.
        EXPECT_EQ(connection.readAnswer(std::chrono::seconds(5)), "") << row.what;
        EXPECT_TRUE(connection.isClosed()) << row.what;
    }
}

TEST_F(HttpServerTest, ALongAnswerArrivesWhole)
{
    // The user list is streamed in pieces, here several writes' worth.
    std::int64_t last = 0;
    for (int i = 0; i < 600; ++i)
        last = s_server->addMember("Liv " + std::to_string(i)).id;
    const auto list
        = s_server->client(Site::MatchService)->Get("/php/getAllUsers.php", s_server->sessionOf(last));
    ASSERT_TRUE(list);
    EXPECT_EQ(list->status, 200);
    ASSERT_GT(list->body.size(), 128 * 1024);
    const auto users = nlohmann::json::parse(list->body, nullptr, false);
    ASSERT_FALSE(users.is_discarded());
    EXPECT_EQ(users["users"].size(), 600u);
}

TEST(EventLoop, HundredsOfParkedPollsLeaveAFewWorkersFreeForOtherRequests)
{
    constexpr int polls = 200;
    TestServer server(TestServer::Setup { .connectionsPerAddress = 1000, .workers = 4 });
    const int port = server.config().address(Site::PushBackend).port();
    const std::string keys = std::string("X-Push-Application-Id: ") + TestServer::pushApplicationId
        + "\r\nX-Push-Client-Key: " + TestServer::pushClientKey + "\r\n";
    const auto installation = server.context().push.create("0a0b", "desktop", 0);
    std::vector<std::unique_ptr<RawConnection>> waiting;
    for (int i = 0; i < polls; ++i) {
        waiting.push_back(std::make_unique<RawConnection>(port));
        ASSERT_TRUE(waiting.back()->send("GET /push/installations/" + installation.id
            + "/notifications?wait=30 HTTP/1.1\r\nHost: 127.0.0.1\r\n" + keys + "\r\n"));
    }
    ASSERT_TRUE(server.awaitParked(polls));

    auto client = server.client(Site::PushBackend);
    client->set_default_headers({ { "X-Push-Application-Id", TestServer::pushApplicationId },
        { "X-Push-Client-Key", TestServer::pushClientKey } });
    const auto registered = client->Post("/push/installations",
        R"({"deviceToken":"0c0d","deviceType":"desktop","badge":0})", "application/json");
    ASSERT_TRUE(registered);
    EXPECT_EQ(registered->status, 201);
    // Answered while every poll still waits.
    EXPECT_EQ(server.parkedReplies(), std::size_t(polls));
    for (const auto &connection : waiting)
        EXPECT_FALSE(connection->hasAnswer());

    // One notification wakes all of them at once.
    server.context().push.queue(installation.id, "Ny melding fra Ingrid", "Ny melding fra Ingrid", "{}");
    int answered = 0;
    for (const auto &connection : waiting)
        answered += RawConnection::status(connection->readAnswer(std::chrono::seconds(20))) == 200;
    EXPECT_EQ(answered, polls);
    EXPECT_TRUE(server.awaitParked(0));
}

TEST(EventLoop, AClientThatLeavesWhileItsPollIsParkedIsForgotten)
{
    TestServer server(TestServer::Setup {});
    const int port = server.config().address(Site::PushBackend).port();
    const auto installation = server.context().push.create("0a0b", "desktop", 0);
    {
        RawConnection leaving(port);
        ASSERT_TRUE(leaving.send("GET /push/installations/" + installation.id
            + "/notifications?wait=30 HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Push-Application-Id: "
            + TestServer::pushApplicationId + "\r\nX-Push-Client-Key: " + TestServer::pushClientKey
            + "\r\n\r\n"));
        ASSERT_TRUE(server.awaitParked(1));
    }
    EXPECT_TRUE(server.awaitParked(0));
    // Its notification was not handed to a connection that is gone: the next poll gets it.
    server.context().push.queue(installation.id, "Ny match!", "Du har blitt matchet med Ingrid! ", "{}");
    EXPECT_EQ(server.context().push.take(installation.id, std::chrono::milliseconds(0)).size(), 1u);
}

// Readers that take their answer a few bytes at a time: the user list of 600 members is far larger than what
// the kernel buffers of their connections hold.
class SlowReaders : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_server = new TestServer(TestServer::Setup { .requestsPerSession = 2,
            .answerDeadline = std::chrono::milliseconds(std::int64_t(1500 * testTimeFactor())),
            .sendBufferBytes = 4096 });
        for (int i = 0; i < 600; ++i)
            s_reader = s_server->addMember("Liv " + std::to_string(i)).id;
        s_other = s_server->addMember("Ola", "gutt").id;
    }
    static void TearDownTestSuite()
    {
        delete s_server;
        s_server = nullptr;
    }
    static int port() { return s_server->config().address(Site::MatchService).port(); }
    // A connection with a small receive buffer that has asked for the user list as the member.
    static std::unique_ptr<RawConnection> askForList(std::int64_t member)
    {
        auto connection = std::make_unique<RawConnection>(port(), nullptr, 2048);
        const auto cookie = s_server->sessionOf(member).find("Cookie")->second;
        EXPECT_TRUE(connection->send(
            "GET /php/getAllUsers.php HTTP/1.1\r\nHost: 127.0.0.1\r\nCookie: " + cookie + "\r\n\r\n"));
        return connection;
    }

    static TestServer *s_server;
    static std::int64_t s_reader;
    static std::int64_t s_other;
};

TestServer *SlowReaders::s_server = nullptr;
std::int64_t SlowReaders::s_reader = 0;
std::int64_t SlowReaders::s_other = 0;

TEST_F(SlowReaders, AReaderTooSlowForTheAnswerDeadlineIsClosedWhileOthersAreAnswered)
{
    const auto full
        = s_server->client(Site::MatchService)->Get("/php/getAllUsers.php", s_server->sessionOf(s_other));
    ASSERT_TRUE(full);
    ASSERT_GT(full->body.size(), 128 * 1024u);

    auto slow = askForList(s_reader);
    long received = 0;
    bool closed = false;
    for (int round = 0; round < int(200 * testTimeFactor()) && !closed; ++round) {
        const auto count = slow->readSome(256, std::chrono::milliseconds(0));
        closed = count < 0;
        received += std::max(0L, count);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (round == 2) {
            // Another member is answered while the slow one holds its answer.
            const auto matches = s_server->client(Site::MatchService)
                                     ->Get("/php/getMyMatches.php?userid=" + std::to_string(s_other),
                                         s_server->sessionOf(s_other));
            ASSERT_TRUE(matches);
            EXPECT_EQ(matches->status, 200);
        }
    }
    EXPECT_TRUE(closed);
    EXPECT_LT(received, long(full->body.size()));
}

TEST_F(SlowReaders, OneSessionHasNoMoreRequestsInProgressThanItsCap)
{
    // Two answers being written to readers that do not read: the session's cap.
    const auto first = askForList(s_reader);
    const auto second = askForList(s_reader);
    // Both answers are being written (their first bytes have come) before the third asks.
    ASSERT_TRUE(first->hasAnswer(std::chrono::seconds(10)));
    ASSERT_TRUE(second->hasAnswer(std::chrono::seconds(10)));
    const auto third = askForList(s_reader);
    EXPECT_EQ(RawConnection::status(third->readAnswer(std::chrono::seconds(5))), 429);
    // Another member's session is not affected.
    const auto other
        = s_server->client(Site::MatchService)
              ->Get("/php/getMyMatches.php?userid=" + std::to_string(s_other), s_server->sessionOf(s_other));
    ASSERT_TRUE(other);
    EXPECT_EQ(other->status, 200);
}

TEST(EventLoop, WhenEveryConnectionIsTakenTheOneIdleLongestMakesRoom)
{
    TestServer server(TestServer::Setup { .maxConnections = 4 });
    const int port = server.config().address(Site::MemberSiteLive).port();
    const std::string request = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    // Each answered once and then idle, in this order.
    std::vector<std::unique_ptr<RawConnection>> idle;
    for (int i = 0; i < 4; ++i) {
        idle.push_back(std::make_unique<RawConnection>(port));
        ASSERT_TRUE(idle.back()->send(request));
        ASSERT_EQ(RawConnection::status(idle.back()->readAnswer()), 200);
    }
    RawConnection fresh(port);
    ASSERT_TRUE(fresh.send(request));
    EXPECT_EQ(RawConnection::status(fresh.readAnswer()), 200);
    EXPECT_TRUE(idle.front()->isClosed());
    // The others are still served.
    ASSERT_TRUE(idle.back()->send(request));
    EXPECT_EQ(RawConnection::status(idle.back()->readAnswer()), 200);
}

} // namespace
} // namespace vk::server::test
