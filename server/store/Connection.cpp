// One connection to the store's database engine and its prepared queries: what each engine does its own way.
#include "server/store/Connection.h"

namespace vk::server {

std::unique_ptr<Query> Connection::prepare(const std::string &sql)
{
    if (const auto it = m_idle.find(sql); it != m_idle.end()) {
        auto query = std::move(it->second);
        m_idle.erase(it);
        return query;
    }
    return create(sql);
}

void Connection::release(const std::string &sql, std::unique_ptr<Query> query)
{
    query->reset();
    m_idle.emplace(sql, std::move(query));
}

} // namespace vk::server
