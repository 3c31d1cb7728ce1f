// Where PostgreSQL's SQL differs from the SQLite dialect the stores and the schema are written in.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vk::server {

class SqlDialect final
{
public:
    // The statement for PostgreSQL: ?N parameters become $N, SQLite's type names and table options
    // PostgreSQL's own. Quoted text is left as it is.
    [[nodiscard]] static std::string forPostgres(std::string_view sql);
    // What PostgreSQL needs before the schema: SQLite's NOCASE collation and its two-argument min and max.
    [[nodiscard]] static const std::vector<std::string> &postgresPreamble();
    // Taken at the start of every write transaction, so that writes of every server happen one after
    // another, as SQLite's single writer does.
    static constexpr const char *postgresWriteLock = "SELECT pg_advisory_xact_lock(7368237)";
    // A write for one pair of members: every write's lock shared, the pair's own lock alone.
    static constexpr const char *postgresPairWriteLock
        = "SELECT pg_advisory_xact_lock_shared(7368237), pg_advisory_xact_lock($1, $2)";
};

} // namespace vk::server
