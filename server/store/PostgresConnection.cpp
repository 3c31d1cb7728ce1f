// A connection to a PostgreSQL database, which several servers may share.
#include "server/store/PostgresConnection.h"

#include "server/store/DatabaseError.h"
#include "server/store/SqlDialect.h"

#include <pqxx/pqxx>

#include <algorithm>
#include <charconv>
#include <map>
#include <optional>

namespace vk::server {

namespace {

constexpr pqxx::oid booleanType = 16;
constexpr const char *pairLockName = "pair_write_lock";

// Runs a call into the client library; its failures become the store's own.
template<class Call> auto guarded(Call &&call)
{
    try {
        return call();
    } catch (const DatabaseError &) {
        throw;
    } catch (const std::exception &failure) {
        throw DatabaseError(failure.what());
    }
}

} // namespace

class PostgresClient final
{
public:
    explicit PostgresClient(const std::string &address)
        : connection(address)
    {
    }

    [[nodiscard]] pqxx::transaction_base &transaction()
    {
        if (!open)
            throw DatabaseError("the store was used outside an operation");
        return *open;
    }

    // Runs a prepared statement; a statement that changes rows counts them for changes().
    [[nodiscard]] pqxx::result run(
        const std::string &name, const std::vector<const char *> &parameters, bool countsChanges)
    {
        return guarded([&] {
            auto result = transaction().exec_prepared(name, pqxx::prepare::make_dynamic_params(parameters));
            if (countsChanges)
                changes = static_cast<int>(result.affected_rows());
            return result;
        });
    }

    pqxx::connection connection;
    std::unique_ptr<pqxx::transaction_base> open;
    // Statements prepared on the server: their names by their SQL.
    std::map<std::string, std::string> prepared;
    int changes = 0;
};

namespace {

bool changesRows(std::string_view sql)
{
    const auto start = sql.find_first_not_of(" \t\n");
    const auto verb = start == std::string_view::npos ? std::string_view {} : sql.substr(start, 6);
    return verb == "INSERT" || verb == "UPDATE" || verb == "DELETE";
}

class PostgresQuery final : public Query
{
public:
    PostgresQuery(PostgresClient &client, std::string name, bool changesRows)
        : m_client(client)
        , m_name(std::move(name))
        , m_changesRows(changesRows)
    {
    }

    void bindText(int index, std::string_view value) override
    {
        // The protocol sends text up to its first NUL: storing the rest cut off would lose it unseen.
        if (value.find('\0') != std::string_view::npos)
            throw DatabaseError(
                "cannot bind parameter " + std::to_string(index) + ": text with a NUL character");
        slot(index) = std::string(value);
    }
    void bindInteger(int index, std::int64_t value) override { slot(index) = std::to_string(value); }
    void bindReal(int index, double value) override
    {
        char digits[32];
        const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        slot(index) = std::string(digits, end);
    }
    void bindNull(int index) override { slot(index) = std::nullopt; }

    bool step() override
    {
        if (!m_ran) {
            std::vector<const char *> parameters;
            parameters.reserve(m_values.size());
            for (const auto &value : m_values)
                parameters.push_back(value ? value->c_str() : nullptr);
            m_rows = m_client.run(m_name, parameters, m_changesRows);
            m_ran = true;
            m_row = 0;
        } else {
            ++m_row;
        }
        return m_row < static_cast<int>(m_rows.size());
    }

    void reset() override
    {
        m_values.clear();
        m_rows = {};
        m_ran = false;
        m_row = 0;
    }

    [[nodiscard]] std::string text(int column) const override
    {
        const auto field = at(column);
        return field.is_null() ? std::string {} : std::string(field.c_str(), field.size());
    }
    [[nodiscard]] std::int64_t integer(int column) const override
    {
        const auto field = at(column);
        if (field.is_null())
            return 0;
        if (field.type() == booleanType)
            return field.c_str()[0] == 't' ? 1 : 0;
        return guarded([&] { return field.as<std::int64_t>(); });
    }
    [[nodiscard]] double real(int column) const override
    {
        const auto field = at(column);
        return field.is_null() ? 0.0 : guarded([&] { return field.as<double>(); });
    }
    [[nodiscard]] bool isNull(int column) const override { return at(column).is_null(); }

private:
    std::optional<std::string> &slot(int index)
    {
        if (index < 1 || index > 1000)
            throw DatabaseError("cannot bind parameter " + std::to_string(index));
        if (m_values.size() < static_cast<std::size_t>(index))
            m_values.resize(static_cast<std::size_t>(index));
        return m_values[static_cast<std::size_t>(index) - 1];
    }

    [[nodiscard]] pqxx::field at(int column) const
    {
        if (!m_ran || m_row >= static_cast<int>(m_rows.size()) || column < 0
            || column >= static_cast<int>(m_rows.columns()))
            throw DatabaseError("no such column " + std::to_string(column));
        return m_rows[m_row][column];
    }

    PostgresClient &m_client;
    std::string m_name;
    bool m_changesRows = false;
    std::vector<std::optional<std::string>> m_values;
    pqxx::result m_rows;
    bool m_ran = false;
    int m_row = 0;
};

} // namespace

PostgresConnection::PostgresConnection(std::string address)
    : m_address(std::move(address))
{
    connect();
}

void PostgresConnection::connect()
{
    // A connection the server dropped is made again, with none of its prepared statements.
    dropQueries();
    m_client.reset();
    guarded([&] {
        m_client = std::make_unique<PostgresClient>(m_address);
        pqxx::nontransaction setup(m_client->connection);
        // "already exists, skipping" and the like are no news.
        setup.exec("SET client_min_messages = warning");
        // The stores' statements are small indexed lookups whose best plan does not depend on the values: a
        // plan made once per connection, rather than one per run (planning cost more than running them).
        setup.exec("SET plan_cache_mode = force_generic_plan");
        m_client->connection.prepare(pairLockName, SqlDialect::postgresPairWriteLock);
    });
}

PostgresConnection::~PostgresConnection()
{
    dropQueries();
}

void PostgresConnection::begin(Access access)
{
    guarded([&] {
        if (!m_client->connection.is_open())
            connect();
        auto &connection = m_client->connection;
        if (access == Access::Write) {
            m_client->open = std::make_unique<pqxx::work>(connection);
            m_client->open->exec(SqlDialect::postgresWriteLock);
        } else {
            // Each read statement sees the latest committed state on its own.
            m_client->open = std::make_unique<pqxx::nontransaction>(connection);
        }
    });
}

void PostgresConnection::beginForPair(std::int64_t a, std::int64_t b)
{
    // The pair's own lock is two 32-bit keys (a space apart from the one key of every write's lock); ids
    // beyond 32 bits share keys, which only makes their pairs take turns.
    const auto key = [](std::int64_t id) { return std::to_string(static_cast<std::int32_t>(id)); };
    guarded([&] {
        if (!m_client->connection.is_open())
            connect();
        m_client->open = std::make_unique<pqxx::work>(m_client->connection);
        m_client->open->exec_prepared(pairLockName, key(std::min(a, b)), key(std::max(a, b)));
    });
}

void PostgresConnection::commit()
{
    guarded([&] {
        m_client->open->commit();
        m_client->open.reset();
    });
}

void PostgresConnection::rollback() noexcept
{
    try {
        if (m_client->open)
            m_client->open->abort();
    } catch (...) {
    }
    m_client->open.reset();
}

void PostgresConnection::prepareSchema()
{
    for (const auto &sql : SqlDialect::postgresPreamble())
        guarded([&] { m_client->transaction().exec(sql); });
}

void PostgresConnection::exec(const std::string &sql)
{
    guarded([&] { m_client->transaction().exec(SqlDialect::forPostgres(sql)); });
}

std::int64_t PostgresConnection::lastInsertId()
{
    return guarded([&] { return m_client->transaction().exec("SELECT lastval()")[0][0].as<std::int64_t>(); });
}

int PostgresConnection::changes()
{
    return m_client->changes;
}

std::unique_ptr<Query> PostgresConnection::create(const std::string &sql)
{
    auto &prepared = m_client->prepared;
    auto it = prepared.find(sql);
    if (it == prepared.end()) {
        const std::string name = "q" + std::to_string(prepared.size() + 1);
        guarded([&] { m_client->connection.prepare(name, SqlDialect::forPostgres(sql)); });
        it = prepared.emplace(sql, name).first;
    }
    return std::make_unique<PostgresQuery>(*m_client, it->second, changesRows(sql));
}

} // namespace vk::server
