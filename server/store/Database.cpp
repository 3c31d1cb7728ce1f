// The service's SQLite store: one connection in WAL mode, guarded so that each operation is one transaction.
#include "server/store/Database.h"

#include "server/store/DatabaseError.h"
#include "server/store/Schema.h"

#include <sqlite3.h>

namespace vk::server {

std::unique_ptr<Database> Database::open(const std::filesystem::path &file, std::string &error)
{
    std::unique_ptr<Database> database(new Database);
    const int code = sqlite3_open_v2(file.c_str(), &database->m_connection,
        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (code != SQLITE_OK) {
        error = "cannot open " + file.string() + ": " + sqlite3_errstr(code);
        return nullptr;
    }
    try {
        sqlite3_busy_timeout(database->m_connection, 5000);
        database->exec("PRAGMA journal_mode = WAL");
        database->exec("PRAGMA synchronous = NORMAL");
        database->exec("PRAGMA foreign_keys = ON");
        database->write([&] { Schema::create(*database); });
    } catch (const DatabaseError &failure) {
        error = failure.what();
        return nullptr;
    }
    return database;
}

Database::~Database()
{
    for (const auto &[sql, statement] : m_idle)
        sqlite3_finalize(statement);
    sqlite3_close(m_connection);
}

Statement Database::prepare(const std::string &sql)
{
    sqlite3_stmt *statement = nullptr;
    if (const auto it = m_idle.find(sql); it != m_idle.end()) {
        statement = it->second;
        m_idle.erase(it);
    } else if (sqlite3_prepare_v3(m_connection, sql.c_str(), static_cast<int>(sql.size()) + 1,
                   SQLITE_PREPARE_PERSISTENT, &statement, nullptr)
        != SQLITE_OK) {
        throw DatabaseError(std::string("cannot prepare: ") + sqlite3_errmsg(m_connection));
    }
    return Statement(statement, [this, sql](sqlite3_stmt *used) { release(sql, used); });
}

void Database::release(const std::string &sql, sqlite3_stmt *statement)
{
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    m_idle.emplace(sql, statement);
}

void Database::exec(const char *sql)
{
    char *message = nullptr;
    if (sqlite3_exec(m_connection, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        std::string text = message ? message : "unknown error";
        sqlite3_free(message);
        throw DatabaseError(text);
    }
}

std::int64_t Database::lastInsertId() const
{
    return sqlite3_last_insert_rowid(m_connection);
}

int Database::changes() const
{
    return sqlite3_changes(m_connection);
}

void Database::rollback() noexcept
{
    sqlite3_exec(m_connection, "ROLLBACK", nullptr, nullptr, nullptr);
}

} // namespace vk::server
