// The embedded engine: one SQLite file in WAL mode.
#pragma once

#include "server/store/Connection.h"

#include <array>
#include <filesystem>
#include <memory>
#include <mutex>

struct sqlite3;
struct sqlite3_stmt;

namespace vk::server {

class SqliteConnection final : public Connection
{
public:
    // Opens (or creates) the file; throws DatabaseError when it cannot. The connections of one store share
    // writeTurn, so that their writes take turns here rather than in SQLite's busy wait.
    SqliteConnection(const std::filesystem::path &file, std::shared_ptr<std::mutex> writeTurn);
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
    enum class Control { Begin, BeginWrite, Commit, Rollback };
    // Runs a transaction statement, prepared on first use: parsing it anew for every request costs more
    // than running it.
    void control(Control statement);

    sqlite3 *m_connection = nullptr;
    std::array<sqlite3_stmt *, 4> m_control {};
    std::shared_ptr<std::mutex> m_writeTurn;
    std::unique_lock<std::mutex> m_writing;
    bool m_inTransaction = false;
    // Rows the last prepared statement that writes changed.
    int m_changes = 0;
};

} // namespace vk::server
