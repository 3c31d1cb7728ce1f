// The serialised full user list, built once and shared by every request until a member's data changes.
#include "server/store/UserListCache.h"

#include "server/store/Database.h"

#include <array>
#include <charconv>
#include <functional>
#include <string_view>

namespace vk::server {

UserListCache::UserListCache(Database &database)
    : m_database(database)
{
}

void UserListCache::setBuilder(Builder builder)
{
    std::lock_guard lock(m_mutex);
    m_builder = std::move(builder);
    ++m_generation;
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

std::shared_ptr<const UserListCache::List> UserListCache::current()
{
    std::lock_guard lock(m_mutex);
    const std::uint64_t now = generation();
    if (!m_value || m_builtFor != now) {
        std::string body = m_builder ? m_builder() : std::string {};
        // Taken from the text, not from the version: servers that share a store give the same list the same
        // tag, and a rebuild that changed nothing keeps it.
        std::array<char, 16> digits {};
        const auto hash = static_cast<std::uint64_t>(std::hash<std::string_view> {}(body));
        const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), hash, 16).ptr;
        std::string etag = "\"" + std::to_string(body.size()) + "-" + std::string(digits.data(), end) + "\"";
        m_value = std::make_shared<const List>(List { std::move(body), std::move(etag) });
        m_builtFor = now;
    }
    return m_value;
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
