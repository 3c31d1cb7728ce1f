// Writes on a shared PostgreSQL database: a write for one pair of members (their match and conversation) runs
// beside a write for another pair, and waits for one for the same pair and for a write that may change
// anything. Runs beside with-postgresql.
#include "ScratchDatabase.h"

#include "server/store/Database.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

namespace vk::server::test {
namespace {

using namespace std::chrono_literals;

// Long enough for a write that is free to go on a loaded machine; a write that must wait is still waiting.
constexpr auto freeToGo = 30s;
constexpr auto stillWaiting = 300ms;

TEST(WriteTurns, OnlyWritesThatMayTouchTheSamePairWaitForAPairsWrite)
{
    if (!ScratchDatabase::onPostgres())
        GTEST_SKIP() << "needs a PostgreSQL cluster (tests/server/with-postgresql)";
    ScratchDatabase scratch;
    std::string error;
    const auto database = Database::open(scratch.address(), error);
    ASSERT_TRUE(database) << error;

    std::promise<void> held;
    std::promise<void> release;
    auto holder = std::async(std::launch::async, [&] {
        database->writeForPair(1, 2, [&] {
            held.set_value();
            release.get_future().wait();
        });
    });
    held.get_future().wait();

    auto otherPair = std::async(std::launch::async, [&] { database->writeForPair(4, 3, [] {}); });
    EXPECT_EQ(otherPair.wait_for(freeToGo), std::future_status::ready);
    auto samePair = std::async(std::launch::async, [&] { database->writeForPair(2, 1, [] {}); });
    auto anything = std::async(std::launch::async, [&] { database->write([] {}); });
    EXPECT_EQ(samePair.wait_for(stillWaiting), std::future_status::timeout);
    EXPECT_EQ(anything.wait_for(stillWaiting), std::future_status::timeout);

    release.set_value();
    for (auto *write : { &holder, &samePair, &anything }) {
        ASSERT_EQ(write->wait_for(freeToGo), std::future_status::ready);
        write->get();
    }
}

} // namespace
} // namespace vk::server::test
