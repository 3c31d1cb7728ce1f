// The serialised full user list, shared by every request and rebuilt at most once a second after a member's
// data changes, while the other requests keep getting the list before.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace vk::server {

class Database;

class UserListCache final
{
public:
    using Builder = std::function<std::string()>;
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    // One build of the list and its entity tag: the same text gives the same tag on every server.
    struct List
    {
        std::string body;
        std::string etag;
    };

    // How long after a rebuild has ended the next may start: the app takes a list of an hour ago, so a stale
    // one for a second is worth far more than rebuilding it for every change.
    static constexpr std::chrono::milliseconds defaultRebuildInterval { 1000 };

    // With a store that other servers share, the list's version is kept in the store, so that their
    // changes make this copy stale too.
    explicit UserListCache(Database &database, Clock clock = std::chrono::steady_clock::now);

    void setBuilder(Builder builder);
    [[nodiscard]] std::chrono::milliseconds rebuildInterval() const;
    void setRebuildInterval(std::chrono::milliseconds interval);
    // How often the list has been built, for the tests and the figures.
    [[nodiscard]] std::uint64_t builds() const;

    // Marks the list stale; it is rebuilt at the next reading the interval allows. Cheap, so writers call it
    // freely (inside their write, where the store is shared).
    void invalidate();
    // Marks every server's list stale, from a process without a list of its own (inside a write).
    static void invalidateStored(Database &database);
    // The list. A stale one is rebuilt by the reader that finds it so once the interval has passed, outside
    // the lock; meanwhile everyone else gets the list before. Only the very first build is waited for.
    [[nodiscard]] std::shared_ptr<const List> current();

private:
    [[nodiscard]] std::uint64_t generation();
    // Whether the list in hand is to be answered as it is (under the lock).
    [[nodiscard]] bool keepsList() const;
    [[nodiscard]] static std::shared_ptr<const List> listOf(std::string body);

    Database &m_database;
    Clock m_clock;
    mutable std::mutex m_mutex;
    std::condition_variable m_firstBuilt;
    Builder m_builder;
    std::atomic<std::uint64_t> m_generation { 1 };
    std::chrono::milliseconds m_rebuildInterval = defaultRebuildInterval;
    std::chrono::steady_clock::time_point m_nextBuild {};
    bool m_building = false;
    std::uint64_t m_builds = 0;
    std::uint64_t m_builtFor = 0;
    std::shared_ptr<const List> m_value;
};

} // namespace vk::server
