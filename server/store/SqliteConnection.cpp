// The embedded engine: one SQLite file in WAL mode.
#include "server/store/SqliteConnection.h"

#include "server/store/DatabaseError.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

namespace vk::server {

namespace {

class SqliteQuery final : public Query
{
public:
    SqliteQuery(sqlite3_stmt *statement, int &changes)
        : m_statement(statement)
        , m_changes(changes)
    {
    }
    ~SqliteQuery() override { sqlite3_finalize(m_statement); }
    SqliteQuery(const SqliteQuery &) = delete;
    SqliteQuery &operator=(const SqliteQuery &) = delete;

    void bindText(int index, std::string_view value) override
    {
        check(sqlite3_bind_text(
                  m_statement, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT),
            index);
    }
    void bindInteger(int index, std::int64_t value) override
    {
        check(sqlite3_bind_int64(m_statement, index, value), index);
    }
    void bindReal(int index, double value) override
    {
        check(sqlite3_bind_double(m_statement, index, value), index);
    }
    void bindNull(int index) override { check(sqlite3_bind_null(m_statement, index), index); }

    bool step() override
    {
        const int code = sqlite3_step(m_statement);
        if (code == SQLITE_ROW)
            return true;
        if (code == SQLITE_DONE) {
            if (!sqlite3_stmt_readonly(m_statement))
                m_changes = sqlite3_changes(sqlite3_db_handle(m_statement));
            return false;
        }
        throw DatabaseError(std::string("step failed: ") + sqlite3_errmsg(sqlite3_db_handle(m_statement)));
    }

    void reset() override
    {
        sqlite3_reset(m_statement);
        sqlite3_clear_bindings(m_statement);
    }

    [[nodiscard]] std::string text(int column) const override
    {
        const auto *data = sqlite3_column_text(m_statement, column);
        const int size = sqlite3_column_bytes(m_statement, column);
        return data ? std::string(reinterpret_cast<const char *>(data), static_cast<std::size_t>(size))
                    : std::string {};
    }
    [[nodiscard]] std::int64_t integer(int column) const override
    {
        return sqlite3_column_int64(m_statement, column);
    }
    [[nodiscard]] double real(int column) const override
    {
        return sqlite3_column_double(m_statement, column);
    }
    [[nodiscard]] bool isNull(int column) const override
    {
        return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
    }

private:
    static void check(int code, int index)
    {
        if (code != SQLITE_OK)
            throw DatabaseError(
                "cannot bind parameter " + std::to_string(index) + ": " + sqlite3_errstr(code));
    }

    sqlite3_stmt *m_statement = nullptr;
    int &m_changes;
};

} // namespace

SqliteConnection::SqliteConnection(const std::filesystem::path &file, std::shared_ptr<std::mutex> writeTurn)
    : m_writeTurn(std::move(writeTurn))
    , m_writing(*m_writeTurn, std::defer_lock)
{
    // A new database file is the owner's alone; SQLite gives its -wal and -shm files the database's mode.
    // Only a file that does not exist yet is made here: closing a descriptor of a file this process has open
    // through SQLite would drop every POSIX lock the process holds on it, the other connections' included.
    if (const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600); fd >= 0)
        ::close(fd);
    const int code = sqlite3_open_v2(file.c_str(), &m_connection,
        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (code != SQLITE_OK) {
        sqlite3_close(m_connection);
        throw DatabaseError("cannot open " + file.string() + ": " + sqlite3_errstr(code));
    }
    sqlite3_busy_timeout(m_connection, 5000);
    exec("PRAGMA journal_mode = WAL");
    exec("PRAGMA synchronous = NORMAL");
    exec("PRAGMA foreign_keys = ON");
}

SqliteConnection::~SqliteConnection()
{
    dropQueries();
    for (auto *statement : m_control)
        sqlite3_finalize(statement);
    sqlite3_close(m_connection);
}

void SqliteConnection::begin(Access access)
{
    // A read is a transaction too, so that all its statements see one state (WAL lets reads run beside the
    // one write).
    if (access == Access::Write) {
        m_writing.lock();
        try {
            control(Control::BeginWrite);
        } catch (...) {
            m_writing.unlock();
            throw;
        }
    } else {
        control(Control::Begin);
    }
    m_inTransaction = true;
}

void SqliteConnection::commit()
{
    if (m_inTransaction) {
        control(Control::Commit);
        m_inTransaction = false;
        if (m_writing.owns_lock())
            m_writing.unlock();
    }
}

void SqliteConnection::rollback() noexcept
{
    if (m_inTransaction) {
        m_inTransaction = false;
        try {
            control(Control::Rollback);
        } catch (const DatabaseError &) {
            // Nothing is kept of a transaction that could not even be rolled back.
        }
    }
    if (m_writing.owns_lock())
        m_writing.unlock();
}

void SqliteConnection::exec(const std::string &sql)
{
    char *message = nullptr;
    if (sqlite3_exec(m_connection, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        std::string text = message ? message : "unknown error";
        sqlite3_free(message);
        throw DatabaseError(text);
    }
}

void SqliteConnection::control(Control statement)
{
    static constexpr const char *sql[] = { "BEGIN", "BEGIN IMMEDIATE", "COMMIT", "ROLLBACK" };
    const auto index = static_cast<std::size_t>(statement);
    auto *&prepared = m_control[index];
    if (!prepared
        && sqlite3_prepare_v3(m_connection, sql[index], -1, SQLITE_PREPARE_PERSISTENT, &prepared, nullptr)
            != SQLITE_OK)
        throw DatabaseError(std::string("cannot prepare: ") + sqlite3_errmsg(m_connection));
    if (sqlite3_step(prepared) == SQLITE_DONE) {
        sqlite3_reset(prepared);
        return;
    }
    std::string message = sqlite3_errmsg(m_connection);
    sqlite3_reset(prepared);
    throw DatabaseError(message);
}

std::int64_t SqliteConnection::lastInsertId()
{
    return sqlite3_last_insert_rowid(m_connection);
}

int SqliteConnection::changes()
{
    return m_changes;
}

std::unique_ptr<Query> SqliteConnection::create(const std::string &sql)
{
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v3(m_connection, sql.c_str(), static_cast<int>(sql.size()) + 1,
            SQLITE_PREPARE_PERSISTENT, &statement, nullptr)
        != SQLITE_OK)
        throw DatabaseError(std::string("cannot prepare: ") + sqlite3_errmsg(m_connection));
    return std::make_unique<SqliteQuery>(statement, m_changes);
}

} // namespace vk::server
