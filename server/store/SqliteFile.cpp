// One SQLite file opened whole through the C API: a backup, or the store it is made from or put back as.
#include "server/store/SqliteFile.h"

#include <sqlite3.h>

#include <chrono>
#include <thread>

namespace vk::server {

std::unique_ptr<SqliteFile> SqliteFile::open(const std::filesystem::path &file, int flags, std::string &error)
{
    sqlite3 *db = nullptr;
    const int code = sqlite3_open_v2(file.c_str(), &db, flags, nullptr);
    std::unique_ptr<SqliteFile> opened(new SqliteFile(db));
    if (code != SQLITE_OK) {
        error = "cannot open " + file.string() + ": " + sqlite3_errstr(code);
        return nullptr;
    }
    sqlite3_busy_timeout(db, 5000);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    return opened;
}

SqliteFile::~SqliteFile()
{
    sqlite3_close(m_db);
}

std::string SqliteFile::lastError() const
{
    return sqlite3_errmsg(m_db);
}

bool SqliteFile::exec(const std::string &sql, std::string &error)
{
    char *message = nullptr;
    if (sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK)
        return true;
    error = message ? message : "SQLite failed";
    sqlite3_free(message);
    return false;
}

bool SqliteFile::hasTable(const char *name)
{
    sqlite3_stmt *statement = nullptr;
    sqlite3_prepare_v2(
        m_db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1", -1, &statement, nullptr);
    sqlite3_bind_text(statement, 1, name, -1, SQLITE_STATIC);
    const bool found = sqlite3_step(statement) == SQLITE_ROW;
    sqlite3_finalize(statement);
    return found;
}

bool SqliteFile::copyInto(SqliteFile &to, std::string &error)
{
    sqlite3_backup *backup = sqlite3_backup_init(to.m_db, "main", m_db, "main");
    if (!backup) {
        error = to.lastError();
        return false;
    }
    int code = SQLITE_OK;
    for (int attempt = 0; attempt < 100; ++attempt) {
        code = sqlite3_backup_step(backup, -1);
        if (code != SQLITE_BUSY && code != SQLITE_LOCKED)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    sqlite3_backup_finish(backup);
    if (code != SQLITE_DONE) {
        error = std::string("the copy of the store failed: ") + sqlite3_errstr(code);
        return false;
    }
    return true;
}

std::string SqliteFile::damage()
{
    sqlite3_stmt *check = nullptr;
    if (sqlite3_prepare_v2(m_db, "PRAGMA integrity_check(1)", -1, &check, nullptr) != SQLITE_OK)
        return lastError();
    std::string found;
    const int code = sqlite3_step(check);
    if (code == SQLITE_ROW) {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(check, 0));
        found = text ? text : "an unreadable answer";
        if (found == "ok")
            found.clear();
    } else {
        found = lastError();
    }
    sqlite3_finalize(check);
    return found;
}

} // namespace vk::server
