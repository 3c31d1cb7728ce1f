// The serialised full user list, shared by every request and rebuilt at most once a second after a member's
// data changes, while the other requests keep getting the list before.
#include "server/store/UserListCache.h"

#include "server/store/Database.h"

#include <array>
#include <charconv>
#include <functional>
#include <string_view>

namespace vk::server {

UserListCache::UserListCache(Database &database, Clock clock)
    : m_database(database)
    , m_clock(std::move(clock))
{
}

void UserListCache::setBuilder(Builder builder)
{
    std::lock_guard lock(m_mutex);
    m_builder = std::move(builder);
    ++m_generation;
}

std::chrono::milliseconds UserListCache::rebuildInterval() const
{
    std::lock_guard lock(m_mutex);
    return m_rebuildInterval;
}

void UserListCache::setRebuildInterval(std::chrono::milliseconds interval)
{
    std::lock_guard lock(m_mutex);
    m_rebuildInterval = interval;
}

std::uint64_t UserListCache::builds() const
{
    std::lock_guard lock(m_mutex);
    return m_builds;
}

void UserListCache::invalidateStored(Database &database)
{
    database.execOnce("UPDATE change_counters SET value = value + 1 WHERE name = 'member_list'");
}

void UserListCache::invalidate()
{
    ++m_generation;
    if (m_database.isShared()) {
        // Once a transaction, and without parameters: the writer's changes() still counts its own rows.
        m_database.write([&] { invalidateStored(m_database); });
    }
}

bool UserListCache::keepsList() const
{
    return m_value && (m_building || m_clock() < m_nextBuild);
}

std::shared_ptr<const UserListCache::List> UserListCache::current()
{
    // Within the interval, or while another reader rebuilds it, the list in hand is the answer: the store
    // is not even asked whether it changed.
    {
        std::unique_lock lock(m_mutex);
        m_firstBuilt.wait(lock, [this] { return m_value || !m_building; });
        if (keepsList())
            return m_value;
    }
    const std::uint64_t wanted = generation();
    Builder builder;
    {
        std::unique_lock lock(m_mutex);
        m_firstBuilt.wait(lock, [this] { return m_value || !m_building; });
        if (keepsList() || (m_value && m_builtFor == wanted))
            return m_value;
        m_building = true;
        builder = m_builder;
    }

    std::shared_ptr<const List> built;
    try {
        built = listOf(builder ? builder() : std::string {});
    } catch (...) {
        // A failed build leaves the list before in place; the next reader tries again.
        std::lock_guard lock(m_mutex);
        m_building = false;
        m_firstBuilt.notify_all();
        throw;
    }

    std::lock_guard lock(m_mutex);
    m_value = built;
    // The version read before the build: a change made during it makes the list stale again.
    m_builtFor = wanted;
    m_building = false;
    ++m_builds;
    m_nextBuild = m_clock() + m_rebuildInterval;
    m_firstBuilt.notify_all();
    return built;
}

std::shared_ptr<const UserListCache::List> UserListCache::listOf(std::string body)
{
    // Taken from the text, not from the version: servers that share a store give the same list the same
    // tag, and a rebuild that changed nothing keeps it.
    std::array<char, 16> digits {};
    const auto hash = static_cast<std::uint64_t>(std::hash<std::string_view> {}(body));
    const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), hash, 16).ptr;
    std::string etag = "\"" + std::to_string(body.size()) + "-" + std::string(digits.data(), end) + "\"";
    return std::make_shared<const List>(List { std::move(body), std::move(etag) });
}

std::uint64_t UserListCache::generation()
{
    // The stored counter is read on SQLite too: an operator's command (a suspension) changes the store from
    // another process.
    const std::uint64_t local = m_generation.load();
    const auto shared = m_database.read([&] {
        auto row = m_database.prepare("SELECT value FROM change_counters WHERE name = 'member_list'");
        return row.step() ? static_cast<std::uint64_t>(row.integer(0)) : 0;
    });
    // Both halves count up, so their combination changes whenever either does.
    return (local << 32) ^ shared;
}

} // namespace vk::server
