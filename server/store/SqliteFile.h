// One SQLite file opened whole through the C API: a backup, or the store it is made from or put back as.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

struct sqlite3;

namespace vk::server {

class SqliteFile final
{
public:
    // Opens with SQLite's open flags; nullptr with error when it cannot. The schema is not trusted: a backup
    // may come from anywhere.
    [[nodiscard]] static std::unique_ptr<SqliteFile> open(
        const std::filesystem::path &file, int flags, std::string &error);
    ~SqliteFile();
    SqliteFile(const SqliteFile &) = delete;
    SqliteFile &operator=(const SqliteFile &) = delete;

    [[nodiscard]] sqlite3 *handle() const { return m_db; }
    [[nodiscard]] std::string lastError() const;

    bool exec(const std::string &sql, std::string &error);
    [[nodiscard]] bool hasTable(const char *name);
    // Copies every page of this file into to as one read of it: writers of a store in WAL mode go on.
    bool copyInto(SqliteFile &to, std::string &error);
    // The first damage PRAGMA integrity_check finds; empty when there is none.
    [[nodiscard]] std::string damage();

private:
    explicit SqliteFile(sqlite3 *db)
        : m_db(db)
    {
    }

    sqlite3 *m_db = nullptr;
};

} // namespace vk::server
