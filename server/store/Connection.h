// One connection to the store's database engine and its prepared queries: what each engine does its own way.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vk::server {

// A prepared query of one connection: parameters bound by position (from 1), rows read by column (from 0).
class Query
{
public:
    virtual ~Query() = default;

    virtual void bindText(int index, std::string_view value) = 0;
    virtual void bindInteger(int index, std::int64_t value) = 0;
    virtual void bindReal(int index, double value) = 0;
    virtual void bindNull(int index) = 0;
    // Runs the query on the first call; then advances to the next row, false when there is none.
    virtual bool step() = 0;
    // Forgets the bindings and the rows, ready for the next use.
    virtual void reset() = 0;

    [[nodiscard]] virtual std::string text(int column) const = 0;
    [[nodiscard]] virtual std::int64_t integer(int column) const = 0;
    [[nodiscard]] virtual double real(int column) const = 0;
    [[nodiscard]] virtual bool isNull(int column) const = 0;
};

class Connection
{
public:
    enum class Access { Read, Write };

    virtual ~Connection() = default;

    // Starts an operation: a write is one transaction, and writes of every connection (every process, for a
    // shared database) happen one after another.
    virtual void begin(Access access) = 0;
    // Starts a write that changes only what belongs to two members (their match and its conversation, ids
    // in either order): it may run beside writes for other pairs, never beside one for the same pair or a
    // write that may change anything.
    virtual void beginForPair(std::int64_t a, std::int64_t b)
    {
        static_cast<void>(a), static_cast<void>(b);
        begin(Access::Write);
    }
    virtual void commit() = 0;
    virtual void rollback() noexcept = 0;
    // Readies the database for the schema (inside the first write).
    virtual void prepareSchema() { }

    // The SQL as the stores write it (SQLite's dialect, ?1 … parameters). Prepared once per connection and
    // kept for reuse; a query in use is taken out, so the same SQL may run nested.
    [[nodiscard]] std::unique_ptr<Query> prepare(const std::string &sql);
    // Takes a query back after use.
    void release(const std::string &sql, std::unique_ptr<Query> query);
    virtual void exec(const std::string &sql) = 0;
    // The row id the last INSERT made, and the rows the last statement changed.
    [[nodiscard]] virtual std::int64_t lastInsertId() = 0;
    [[nodiscard]] virtual int changes() = 0;

protected:
    [[nodiscard]] virtual std::unique_ptr<Query> create(const std::string &sql) = 0;
    // Kept queries end before the connection does.
    void dropQueries() { m_idle.clear(); }

private:
    std::unordered_multimap<std::string, std::unique_ptr<Query>> m_idle;
};

} // namespace vk::server
