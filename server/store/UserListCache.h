// The serialised full user list, built once and shared by every request until a member's data changes.
#pragma once

#include <atomic>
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

    // One build of the list and its entity tag: the same text gives the same tag on every server.
    struct List
    {
        std::string body;
        std::string etag;
    };

    // With a store that other servers share, the list's version is kept in the store, so that their
    // changes make this copy stale too.
    explicit UserListCache(Database &database);

    void setBuilder(Builder builder);
    // Marks the list stale; the next reader builds it again. Cheap, so writers call it freely (inside
    // their write, where the store is shared).
    void invalidate();
    // Marks every server's list stale, from a process without a list of its own (inside a write).
    static void invalidateStored(Database &database);
    // The current list, built now when it is stale.
    [[nodiscard]] std::shared_ptr<const List> current();

private:
    [[nodiscard]] std::uint64_t generation();

    Database &m_database;
    std::mutex m_mutex;
    Builder m_builder;
    std::atomic<std::uint64_t> m_generation { 1 };
    std::uint64_t m_builtFor = 0;
    std::shared_ptr<const List> m_value;
};

} // namespace vk::server
