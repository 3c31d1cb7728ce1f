// The user list's cache: rebuilt at most once an interval, by one reader at a time, while the others keep
// answering the list before.
#include "ScratchDatabase.h"

#include "server/store/Database.h"
#include "server/store/UserListCache.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <future>
#include <thread>

#include <stdlib.h>

namespace vk::server::test {
namespace {

using namespace std::chrono_literals;

class UserListCacheTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/vakonett-user-list-XXXXXX";
        ASSERT_TRUE(::mkdtemp(pattern));
        m_dir = pattern;
        std::string error;
        m_database = Database::open(
            m_scratch.address().empty() ? (m_dir / "store.db").string() : m_scratch.address(), error);
        ASSERT_TRUE(m_database) << error;
        m_cache = std::make_unique<UserListCache>(*m_database, [this] { return m_now.load(); });
        // Each build tells the members' version it saw; a build may be held until the test lets it go.
        m_cache->setBuilder([this] {
            const int number = ++m_started;
            if (m_holdBuild) {
                m_buildStarted.set_value();
                m_releaseBuild.get_future().wait();
            }
            return "list " + std::to_string(number) + " of version " + std::to_string(m_version.load());
        });
    }
    void TearDown() override
    {
        m_cache.reset();
        m_database.reset();
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
    }

    void advance(std::chrono::milliseconds by) { m_now = m_now.load() + by; }
    // A member's data changes.
    void change()
    {
        ++m_version;
        m_cache->invalidate();
    }
    [[nodiscard]] std::string body() { return m_cache->current()->body; }

    ScratchDatabase m_scratch;
    std::filesystem::path m_dir;
    std::unique_ptr<Database> m_database;
    std::unique_ptr<UserListCache> m_cache;
    std::atomic<std::chrono::steady_clock::time_point> m_now { std::chrono::steady_clock::time_point {}
        + 1h };
    std::atomic<int> m_version { 1 };
    std::atomic<int> m_started { 0 };
    std::atomic<bool> m_holdBuild { false };
    std::promise<void> m_buildStarted;
    std::promise<void> m_releaseBuild;
};

TEST_F(UserListCacheTest, AChangeShowsAtTheFirstReadingAfterTheInterval)
{
    EXPECT_EQ(body(), "list 1 of version 1");
    const auto tag = m_cache->current()->etag;
    change();
    // Within the interval the list before is the answer, however often it is asked for.
    advance(UserListCache::defaultRebuildInterval - 1ms);
    EXPECT_EQ(body(), "list 1 of version 1");
    EXPECT_EQ(body(), "list 1 of version 1");
    EXPECT_EQ(m_cache->current()->etag, tag);
    advance(1ms);
    EXPECT_EQ(body(), "list 2 of version 2");
    EXPECT_NE(m_cache->current()->etag, tag);
    // Without a change nothing is built again, whatever the time.
    advance(1h);
    EXPECT_EQ(body(), "list 2 of version 2");
    EXPECT_EQ(m_cache->builds(), 2U);

    // Changes one after another make one rebuild an interval, not one each.
    for (int i = 0; i < 5; ++i) {
        change();
        EXPECT_EQ(body(), "list 3 of version 3") << i;
        advance(UserListCache::defaultRebuildInterval / 5);
    }
    EXPECT_EQ(body(), "list 4 of version 7");
    EXPECT_EQ(m_started.load(), 4);
}

TEST_F(UserListCacheTest, ReadersWithAListAreAnsweredWhileOneRebuildsIt)
{
    ASSERT_EQ(body(), "list 1 of version 1");
    change();
    advance(UserListCache::defaultRebuildInterval);
    m_holdBuild = true;
    auto rebuilding = std::async(std::launch::async, [this] { return body(); });
    m_buildStarted.get_future().wait();

    // The rebuild holds no lock the readers need: each is answered with the list before, and none starts a
    // rebuild of its own, whatever the time.
    advance(1h);
    std::vector<std::future<std::string>> readers;
    for (int i = 0; i < 4; ++i)
        readers.push_back(std::async(std::launch::async, [this] { return body(); }));
    for (auto &reader : readers)
        EXPECT_EQ(reader.get(), "list 1 of version 1");
    // A change made while the list is being built is in the next one.
    change();
    EXPECT_EQ(body(), "list 1 of version 1");
    EXPECT_EQ(m_started.load(), 2);

    m_releaseBuild.set_value();
    EXPECT_EQ(rebuilding.get(), "list 2 of version 3");
    EXPECT_EQ(body(), "list 2 of version 3");
    advance(UserListCache::defaultRebuildInterval);
    m_holdBuild = false;
    EXPECT_EQ(body(), "list 3 of version 3");
    EXPECT_EQ(m_cache->builds(), 3U);
}

TEST_F(UserListCacheTest, AFailedBuildKeepsTheListBeforeAndTheNextReaderTriesAgain)
{
    ASSERT_EQ(body(), "list 1 of version 1");
    bool fail = true;
    m_cache->setBuilder([&]() -> std::string {
        if (fail)
            throw std::runtime_error("the store is gone");
        return "list after the failure";
    });
    advance(UserListCache::defaultRebuildInterval);
    EXPECT_THROW((void)body(), std::runtime_error);
    fail = false;
    EXPECT_EQ(body(), "list after the failure");
}

} // namespace
} // namespace vk::server::test
