// The service's SQLite store: one connection in WAL mode, guarded so that each operation is one transaction.
#pragma once

#include "server/store/Statement.h"

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace vk::server {

class Database final
{
public:
    // Opens (or creates) the store and brings its schema up to date.
    [[nodiscard]] static std::unique_ptr<Database> open(
        const std::filesystem::path &file, std::string &error);
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // Runs work as one transaction: rolled back when it throws, so a failed operation changes nothing.
    // Nested calls join the outer transaction.
    template<class Work> auto write(Work &&work) -> std::invoke_result_t<Work>
    {
        std::lock_guard lock(m_mutex);
        if (m_depth > 0)
            return nested(work);
        exec("BEGIN IMMEDIATE");
        try {
            if constexpr (std::is_void_v<std::invoke_result_t<Work>>) {
                nested(work);
                exec("COMMIT");
            } else {
                auto result = nested(work);
                exec("COMMIT");
                return result;
            }
        } catch (...) {
            rollback();
            throw;
        }
    }

    // Runs work with the connection to itself; reads see one consistent state.
    template<class Work> auto read(Work &&work) -> std::invoke_result_t<Work>
    {
        std::lock_guard lock(m_mutex);
        return nested(work);
    }

    // Only inside write() or read().
    [[nodiscard]] Statement prepare(const std::string &sql);
    void exec(const char *sql);
    [[nodiscard]] std::int64_t lastInsertId() const;
    [[nodiscard]] int changes() const;

private:
    Database() = default;
    template<class Work> auto nested(Work &work) -> std::invoke_result_t<Work>
    {
        ++m_depth;
        struct Leave
        {
            int &depth;
            ~Leave() { --depth; }
        } leave { m_depth };
        return work();
    }
    void rollback() noexcept;
    void release(const std::string &sql, sqlite3_stmt *statement);

    sqlite3 *m_connection = nullptr;
    std::recursive_mutex m_mutex;
    int m_depth = 0;
    // Prepared statements kept for reuse, by their SQL; taken out while in use.
    std::unordered_multimap<std::string, sqlite3_stmt *> m_idle;
};

} // namespace vk::server
