// The listener's own connection loop, at the edges a client library does not reach: requests sent back to
// back in one packet, an answer that must leave before the request's body arrives, a long answer, and
// requests whose end could be read two ways.
#include "RawConnection.h"
#include "TestServer.h"

#include "server/http/HttpListener.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace vk::server::test {
namespace {

class HttpListenerTest : public ::testing::Test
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

TestServer *HttpListenerTest::s_server = nullptr;

std::size_t occurrences(const std::string &text, const std::string &part)
{
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

TEST_F(HttpListenerTest, RequestsSentBackToBackAreEachAnsweredInTurn)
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

TEST_F(HttpListenerTest, AContinueLeavesBeforeTheBodyIsAwaited)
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

TEST_F(HttpListenerTest, RequestsWhoseEndCouldBeReadTwoWaysAreRefusedAndTheirConnectionClosed)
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

TEST_F(HttpListenerTest, ALongAnswerArrivesWhole)
{
    // The user list is streamed in pieces, here several writes' worth.
    std::int64_t last = 0;
    for (int i = 0; i < 600; ++i)
        last = s_server->addMember("Liv " + std::to_string(i)).id;
    const auto list
        = s_server->client(Site::MatchService)->Get("/php/getAllUsers.php", s_server->sessionOf(last));
    ASSERT_TRUE(list);
    EXPECT_EQ(list->status, 200);
    ASSERT_GT(list->body.size(), 2 * HttpListener::writeChunk);
    const auto users = nlohmann::json::parse(list->body, nullptr, false);
    ASSERT_FALSE(users.is_discarded());
    EXPECT_EQ(users["users"].size(), 600u);
}

} // namespace
} // namespace vk::server::test
