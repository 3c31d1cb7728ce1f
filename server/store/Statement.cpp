// One prepared statement: parameters bound by position, rows read by column.
#include "server/store/Statement.h"

#include <utility>

namespace vk::server {

Statement::Statement(std::unique_ptr<Query> query, Release release)
    : m_query(std::move(query))
    , m_release(std::move(release))
{
}

Statement::~Statement()
{
    if (m_query && m_release)
        m_release(std::move(m_query));
}

Statement &Statement::bindAt(int index, std::string_view value)
{
    m_query->bindText(index, value);
    return *this;
}

Statement &Statement::bindAt(int index, std::int64_t value)
{
    m_query->bindInteger(index, value);
    return *this;
}

Statement &Statement::bindAt(int index, double value)
{
    m_query->bindReal(index, value);
    return *this;
}

Statement &Statement::bindAt(int index, std::nullptr_t)
{
    m_query->bindNull(index);
    return *this;
}

void Statement::run()
{
    while (step()) { }
}

std::optional<std::string> Statement::optionalText(int column) const
{
    return isNull(column) ? std::nullopt : std::optional<std::string>(text(column));
}

std::optional<double> Statement::optionalReal(int column) const
{
    return isNull(column) ? std::nullopt : std::optional<double>(real(column));
}

} // namespace vk::server
