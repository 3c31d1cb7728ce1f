// One prepared SQLite statement: parameters bound by position, rows read by column.
#include "server/store/Statement.h"

#include "server/store/DatabaseError.h"

#include <utility>

#include <sqlite3.h>

namespace vk::server {

Statement::Statement(sqlite3_stmt *statement, std::function<void(sqlite3_stmt *)> release)
    : m_statement(statement)
    , m_release(std::move(release))
{
}

Statement::Statement(Statement &&other) noexcept
    : m_statement(std::exchange(other.m_statement, nullptr))
    , m_release(std::move(other.m_release))
{
}

Statement::~Statement()
{
    if (m_statement && m_release)
        m_release(m_statement);
}

Statement &Statement::bindAt(int index, std::string_view value)
{
    check(
        sqlite3_bind_text(m_statement, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT),
        index);
    return *this;
}

Statement &Statement::bindAt(int index, std::int64_t value)
{
    check(sqlite3_bind_int64(m_statement, index, value), index);
    return *this;
}

Statement &Statement::bindAt(int index, double value)
{
    check(sqlite3_bind_double(m_statement, index, value), index);
    return *this;
}

Statement &Statement::bindAt(int index, std::nullptr_t)
{
    check(sqlite3_bind_null(m_statement, index), index);
    return *this;
}

bool Statement::step()
{
    const int code = sqlite3_step(m_statement);
    if (code == SQLITE_ROW)
        return true;
    if (code == SQLITE_DONE)
        return false;
    throw DatabaseError(std::string("step failed: ") + sqlite3_errmsg(sqlite3_db_handle(m_statement)));
}

void Statement::run()
{
    while (step()) { }
}

std::string Statement::text(int column) const
{
    const auto *data = sqlite3_column_text(m_statement, column);
    const int size = sqlite3_column_bytes(m_statement, column);
    return data ? std::string(reinterpret_cast<const char *>(data), static_cast<std::size_t>(size))
                : std::string {};
}

std::int64_t Statement::integer(int column) const
{
    return sqlite3_column_int64(m_statement, column);
}

double Statement::real(int column) const
{
    return sqlite3_column_double(m_statement, column);
}

bool Statement::isNull(int column) const
{
    return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}

std::optional<std::string> Statement::optionalText(int column) const
{
    return isNull(column) ? std::nullopt : std::optional<std::string>(text(column));
}

std::optional<double> Statement::optionalReal(int column) const
{
    return isNull(column) ? std::nullopt : std::optional<double>(real(column));
}

void Statement::check(int code, int index) const
{
    if (code != SQLITE_OK)
        throw DatabaseError("cannot bind parameter " + std::to_string(index) + ": " + sqlite3_errstr(code));
}

} // namespace vk::server
