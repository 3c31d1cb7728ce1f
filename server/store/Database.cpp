// The service's store: an embedded SQLite file, or a PostgreSQL database that several servers may share.
// Connections are lent to one operation at a time; each write is one transaction.
#include "server/store/Database.h"

#include "server/store/DatabaseError.h"
#include "server/store/PostgresConnection.h"
#include "server/store/Schema.h"
#include "server/store/SqliteConnection.h"

#include <algorithm>

namespace vk::server {

namespace {

// Requests of several workers read side by side (PostgreSQL in its own processes, SQLite in WAL mode);
// writes take turns either way.
constexpr int postgresConnections = 12;
constexpr int sqliteConnections = 4;

struct Lent
{
    const Database *database;
    Connection *connection;
    int depth;
    // Begun for one pair of members: a write that may change anything cannot join it.
    std::optional<std::pair<std::int64_t, std::int64_t>> pair;
    std::vector<std::string> done;
};

// The connections this thread holds, one per store (a test may run two servers in one process).
thread_local std::vector<Lent> t_lent;

Lent *lentTo(const Database *database)
{
    const auto it = std::find_if(
        t_lent.begin(), t_lent.end(), [database](const Lent &lent) { return lent.database == database; });
    return it == t_lent.end() ? nullptr : &*it;
}

void forget(const Database *database)
{
    std::erase_if(t_lent, [database](const Lent &lent) { return lent.database == database; });
}

} // namespace

bool Database::isPostgresAddress(const std::string &location)
{
    return location.starts_with("postgresql://") || location.starts_with("postgres://");
}

std::unique_ptr<Database> Database::open(const std::string &location, std::string &error)
{
    try {
        std::vector<std::unique_ptr<Connection>> connections;
        const bool postgres = isPostgresAddress(location);
        if (postgres) {
            for (int i = 0; i < postgresConnections; ++i)
                connections.push_back(std::make_unique<PostgresConnection>(location));
        } else {
            const auto writeTurn = std::make_shared<std::mutex>();
            for (int i = 0; i < sqliteConnections; ++i)
                connections.push_back(std::make_unique<SqliteConnection>(location, writeTurn));
        }
        std::unique_ptr<Database> database(new Database(std::move(connections), postgres));
        database->write([&] {
            database->current().prepareSchema();
            Schema::create(*database);
        });
        return database;
    } catch (const DatabaseError &failure) {
        error = failure.what();
        return nullptr;
    }
}

Database::Database(std::vector<std::unique_ptr<Connection>> connections, bool shared)
    : m_connections(std::move(connections))
    , m_shared(shared)
{
    for (const auto &connection : m_connections)
        m_idle.push_back(connection.get());
}

Database::~Database()
{
    forget(this);
}

Statement Database::prepare(const std::string &sql)
{
    Connection &connection = current();
    return Statement(connection.prepare(sql),
        [&connection, sql](std::unique_ptr<Query> query) { connection.release(sql, std::move(query)); });
}

void Database::exec(const std::string &sql)
{
    current().exec(sql);
}

void Database::execOnce(const std::string &sql)
{
    Lent *lent = lentTo(this);
    if (!lent)
        throw DatabaseError("the store was used outside an operation");
    if (std::find(lent->done.begin(), lent->done.end(), sql) != lent->done.end())
        return;
    lent->connection->exec(sql);
    lent->done.push_back(sql);
}

std::int64_t Database::lastInsertId()
{
    return current().lastInsertId();
}

int Database::changes()
{
    return current().changes();
}

Connection &Database::current() const
{
    const Lent *lent = lentTo(this);
    if (!lent)
        throw DatabaseError("the store was used outside an operation");
    return *lent->connection;
}

Connection *Database::take()
{
    std::unique_lock lock(m_poolMutex);
    if (m_idle.empty()) {
        ++m_waits;
        ++m_waiting;
        m_returned.wait(lock, [this] { return !m_idle.empty(); });
        --m_waiting;
    }
    Connection *connection = m_idle.back();
    m_idle.pop_back();
    return connection;
}

bool Database::answers(std::chrono::milliseconds wait)
{
    Connection *connection = nullptr;
    {
        std::unique_lock lock(m_poolMutex);
        if (!m_returned.wait_for(lock, wait, [this] { return !m_idle.empty(); }))
            return false;
        connection = m_idle.back();
        m_idle.pop_back();
    }
    bool answered = true;
    try {
        connection->begin(Connection::Access::Read);
        connection->exec("SELECT 1");
        connection->commit();
    } catch (const DatabaseError &) {
        connection->rollback();
        answered = false;
    }
    giveBack(connection);
    return answered;
}

Database::PoolUse Database::poolUse()
{
    std::lock_guard lock(m_poolMutex);
    const int size = static_cast<int>(m_connections.size());
    return { size, size - static_cast<int>(m_idle.size()), m_waiting, m_waits };
}

void Database::giveBack(Connection *connection)
{
    {
        std::lock_guard lock(m_poolMutex);
        m_idle.push_back(connection);
    }
    m_returned.notify_one();
}

Database::Operation::Operation(Database &database, Connection::Access access, std::optional<Pair> pair)
    : m_database(database)
{
    std::optional<std::pair<std::int64_t, std::int64_t>> key;
    if (pair)
        key.emplace(std::min(pair->a, pair->b), std::max(pair->a, pair->b));
    if (Lent *lent = lentTo(&database)) {
        if (lent->pair && access == Connection::Access::Write && key != lent->pair)
            throw DatabaseError("a write for more than one pair of members inside a write for one pair");
        ++lent->depth;
        m_connection = lent->connection;
        return;
    }
    m_connection = database.take();
    try {
        if (key)
            m_connection->beginForPair(key->first, key->second);
        else
            m_connection->begin(access);
    } catch (...) {
        database.giveBack(m_connection);
        throw;
    }
    t_lent.push_back({ &database, m_connection, 1, key, {} });
    m_outermost = true;
}

Database::Operation::~Operation()
{
    Lent *lent = lentTo(&m_database);
    if (--lent->depth > 0)
        return;
    if (!m_committed)
        m_connection->rollback();
    forget(&m_database);
    m_database.giveBack(m_connection);
}

void Database::Operation::commit()
{
    if (m_outermost) {
        m_connection->commit();
        m_committed = true;
    }
}

} // namespace vk::server
