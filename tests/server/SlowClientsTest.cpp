// Slow clients: connections that dribble a request head, a header line at a time and each in time for the
// per-read time-out, neither keep other requests from being answered nor stay open past the head deadline.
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
    TestServer server(TestServer::Setup { .requestHeadDeadline = deadline });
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

} // namespace
} // namespace vk::server::test
