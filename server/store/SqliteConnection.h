// The embedded engine: one SQLite file in WAL mode.
#pragma once

#include "server/store/Connection.h"

#include <filesystem>

struct sqlite3;

namespace vk::server {

class SqliteConnection final : public Connection
{
public:
    // Opens (or creates) the file; throws DatabaseError when it cannot.
    explicit SqliteConnection(const std::filesystem::path &file);
    ~SqliteConnection() override;
    SqliteConnection(const SqliteConnection &) = delete;
    SqliteConnection &operator=(const SqliteConnection &) = delete;

    void begin(Access access) override;
    void commit() override;
    void rollback() noexcept override;
    void exec(const std::string &sql) override;
    [[nodiscard]] std::int64_t lastInsertId() override;
    [[nodiscard]] int changes() override;

protected:
    [[nodiscard]] std::unique_ptr<Query> create(const std::string &sql) override;

private:
    sqlite3 *m_connection = nullptr;
    bool m_inTransaction = false;
    // Rows the last prepared statement that writes changed.
    int m_changes = 0;
};

} // namespace vk::server
