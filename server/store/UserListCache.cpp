// The serialised full user list, built once and shared by every request until a member's data changes.
#include "server/store/UserListCache.h"

namespace vk::server {

void UserListCache::setBuilder(Builder builder)
{
    std::lock_guard lock(m_mutex);
    m_builder = std::move(builder);
    ++m_generation;
}

std::shared_ptr<const std::string> UserListCache::current()
{
    std::lock_guard lock(m_mutex);
    const std::uint64_t generation = m_generation.load();
    if (!m_value || m_builtFor != generation) {
        m_value = std::make_shared<const std::string>(m_builder ? m_builder() : std::string {});
        m_builtFor = generation;
    }
    return m_value;
}

} // namespace vk::server
