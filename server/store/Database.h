// The service's store: an embedded SQLite file, or a PostgreSQL database that several servers may share.
// Connections are lent to one operation at a time; each write is one transaction.
#pragma once

#include "server/store/Connection.h"
#include "server/store/Statement.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace vk::server {

class Database final
{
public:
    // Opens (or creates) the store and brings its schema up to date: a "postgresql://…" address (or
    // "postgres://…") is a PostgreSQL database, anything else the path of a SQLite file.
    [[nodiscard]] static std::unique_ptr<Database> open(const std::string &location, std::string &error);
    [[nodiscard]] static bool isPostgresAddress(const std::string &location);
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // Whether other processes may change the store too (then nothing of it may be cached in memory alone).
    [[nodiscard]] bool isShared() const { return m_shared; }

    // Runs work as one transaction: rolled back when it throws, so a failed operation changes nothing.
    // Nested calls join the outer operation.
    template<class Work> auto write(Work &&work) -> std::invoke_result_t<Work>
    {
        return committed(std::nullopt, std::forward<Work>(work));
    }

    // The same for work that changes only the match and conversation of members a and b: on a shared
    // database it runs beside such work for other pairs. Nested inside it, only reads and other work for
    // the same pair may run.
    template<class Work>
    auto writeForPair(std::int64_t a, std::int64_t b, Work &&work) -> std::invoke_result_t<Work>
    {
        return committed(Pair { a, b }, std::forward<Work>(work));
    }

    // Runs work with a connection to itself.
    template<class Work> auto read(Work &&work) -> std::invoke_result_t<Work>
    {
        Operation operation(*this, Connection::Access::Read);
        return work();
    }

    // Whether the store answers a query within wait (a connection free and the engine up), for health checks.
    [[nodiscard]] bool answers(std::chrono::milliseconds wait);

    // How the connections are used right now, and how often an operation had to wait for one.
    struct PoolUse
    {
        int size = 0;
        int inUse = 0;
        int waiting = 0;
        std::uint64_t waits = 0;
    };
    [[nodiscard]] PoolUse poolUse();

    // Only inside write() or read().
    [[nodiscard]] Statement prepare(const std::string &sql);
    // Runs SQL without parameters; changes() still answers for the last prepared statement.
    void exec(const std::string &sql);
    // Runs it once in the current (outer) operation however often it is asked for: a counter that a
    // transaction bumps a thousand times would otherwise leave a thousand row versions behind.
    void execOnce(const std::string &sql);
    [[nodiscard]] std::int64_t lastInsertId();
    [[nodiscard]] int changes();

private:
    struct Pair
    {
        std::int64_t a = 0;
        std::int64_t b = 0;
    };

    // The connection the calling thread holds for one (outer) operation.
    class Operation final
    {
    public:
        Operation(Database &database, Connection::Access access, std::optional<Pair> pair = std::nullopt);
        ~Operation();
        Operation(const Operation &) = delete;
        Operation &operator=(const Operation &) = delete;
        void commit();

    private:
        Database &m_database;
        Connection *m_connection = nullptr;
        bool m_outermost = false;
        bool m_committed = false;
    };

    // Runs a write's work in one operation, committed when the work returns.
    template<class Work> auto committed(std::optional<Pair> pair, Work &&work) -> std::invoke_result_t<Work>
    {
        Operation operation(*this, Connection::Access::Write, pair);
        if constexpr (std::is_void_v<std::invoke_result_t<Work>>) {
            work();
            operation.commit();
        } else {
            auto result = work();
            operation.commit();
            return result;
        }
    }

    explicit Database(std::vector<std::unique_ptr<Connection>> connections, bool shared);
    [[nodiscard]] Connection &current() const;
    [[nodiscard]] Connection *take();
    void giveBack(Connection *connection);

    std::vector<std::unique_ptr<Connection>> m_connections;
    bool m_shared = false;
    std::mutex m_poolMutex;
    std::condition_variable m_returned;
    std::vector<Connection *> m_idle;
    int m_waiting = 0;
    std::uint64_t m_waits = 0;
};

} // namespace vk::server
