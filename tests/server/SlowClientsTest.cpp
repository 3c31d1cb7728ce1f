// Slow clients: connections that dribble a request head, a header line at a time and each in time for the
// per-read time-out, neither keep other requests from being answered on any site nor stay open past the head
// deadline; one client network cannot hold more than its share of connections.
#include "RawConnection.h"
#include "TestServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

namespace vk::server::test {
namespace {

TEST(SlowClients, ThirtyDribblingConnectionsLeaveOthersAnsweredAndAreClosed)
{
    // Ten answers must come well inside the deadline, however slow the build.
    const auto deadline = std::chrono::milliseconds(std::int64_t(4000 * testTimeFactor()));
    TestServer server(TestServer::Setup { .requestHeadDeadline = deadline, .connectionsPerAddress = 64 });
    const int port = server.config().address(Site::MatchService).port();
    std::vector<std::unique_ptr<RawConnection>> slow;
    for (int i = 0; i < 30; ++i) {
        slow.push_back(std::make_unique<RawConnection>(port));
        ASSERT_TRUE(slow.back()->send("GET /php/getSchools.php HTTP/1.1\r\nHost: 127.0.0.1\r\n"));
    }

    for (int i = 0; i < 10; ++i) {
        const auto answer = server.client(Site::MatchService)->Get("/php/getSchools.php");
        ASSERT_TRUE(answer) << httplib::to_string(answer.error());
        EXPECT_EQ(answer->status, 200);
    }
    // Answered while every slow connection was still open: not only once the deadline had freed workers.
    for (const auto &connection : slow)
        EXPECT_FALSE(connection->hasAnswer());

    // They go on sending a line every half second until the server closes them, without an answer.
    std::vector<bool> closed(slow.size(), false);
    const int rounds = int(120 * testTimeFactor());
    for (int round = 0; round < rounds && std::find(closed.begin(), closed.end(), false) != closed.end();
         ++round) {
        for (std::size_t i = 0; i < slow.size(); ++i) {
            if (!closed[i] && (!slow[i]->send("X-Langsom: a\r\n") || slow[i]->hasAnswer())) {
                closed[i] = true;
                EXPECT_EQ(slow[i]->readAnswer(std::chrono::milliseconds(100)), "");
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    EXPECT_EQ(std::count(closed.begin(), closed.end(), true), 30);
}

TEST(SlowClients, DribblingConnectionsHoldNoWorkerOnSitesWithFewWorkers)
{
    // More slow connections than the member site (32) or the push backend (64 for its long polls) has
    // workers, all from one address with room for them.
    TestServer server(TestServer::Setup { .connectionsPerAddress = 100 });
    struct Case
    {
        Site site;
        const char *path;
        int slowCount;
        int status;
    };
    const Case cases[] = {
        { Site::MemberSiteLive, "/", 40, 200 },
        { Site::PushBackend, "/push/installations/x", 70, 401 },
    };
    for (const auto &row : cases) {
        const int port = server.config().address(row.site).port();
        std::vector<std::unique_ptr<RawConnection>> slow;
        for (int i = 0; i < row.slowCount; ++i) {
            slow.push_back(std::make_unique<RawConnection>(port));
            ASSERT_TRUE(slow.back()->send("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Langsom: a"));
        }
        for (int i = 0; i < 5; ++i) {
            const auto answer = server.client(row.site)->Get(row.path);
            ASSERT_TRUE(answer) << row.path << ": " << httplib::to_string(answer.error());
            EXPECT_EQ(answer->status, row.status) << row.path;
        }
        // Answered while every slow connection was still open and waiting.
        for (const auto &connection : slow)
            EXPECT_FALSE(connection->hasAnswer()) << row.path;
    }
}

TEST(SlowClients, ConnectionsOverTheCapOfOneNetworkAreClosedWhileOtherNetworksAreServed)
{
    TestServer server(TestServer::Setup { .connectionsPerAddress = 4 });
    const int port = server.config().address(Site::MemberSiteLive).port();
    const std::string request = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    std::vector<std::unique_ptr<RawConnection>> held;
    for (int i = 0; i < 4; ++i) {
        held.push_back(std::make_unique<RawConnection>(port, "127.0.0.2"));
        ASSERT_TRUE(held.back()->isOpen());
        ASSERT_TRUE(held.back()->send("GET / HTTP/1.1\r\n"));
    }

    // Another address of the same /24 counts with them; an address of another network does not.
    RawConnection over(port, "127.0.0.3");
    over.send(request);
    EXPECT_EQ(over.readAnswer(std::chrono::seconds(5)), "");
    EXPECT_TRUE(over.isClosed());
    RawConnection other(port, "127.0.1.2");
    ASSERT_TRUE(other.send(request));
    EXPECT_EQ(RawConnection::status(other.readAnswer()), 200);
    // The held ones are served as any other once they finish their request.
    ASSERT_TRUE(held.front()->send("Host: 127.0.0.1\r\n\r\n"));
    EXPECT_EQ(RawConnection::status(held.front()->readAnswer()), 200);

    // Once one of them has gone, the address may open another (as soon as the server has seen it go).
    held.pop_back();
    int status = 0;
    for (int attempt = 0; attempt < 100 && status == 0; ++attempt) {
        RawConnection again(port, "127.0.0.2");
        if (again.send(request))
            status = RawConnection::status(again.readAnswer(std::chrono::seconds(2)));
        if (status == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(status, 200);
}

} // namespace
} // namespace vk::server::test
