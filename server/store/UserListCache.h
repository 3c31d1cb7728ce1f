// The serialised full user list, built once and shared by every request until a member's data changes.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace vk::server {

class UserListCache final
{
public:
    using Builder = std::function<std::string()>;

    void setBuilder(Builder builder);
    // Marks the list stale; the next reader builds it again. Cheap, so writers call it freely.
    void invalidate() { ++m_generation; }
    // The current list, built now when it is stale.
    [[nodiscard]] std::shared_ptr<const std::string> current();

private:
    std::mutex m_mutex;
    Builder m_builder;
    std::atomic<std::uint64_t> m_generation { 1 };
    std::uint64_t m_builtFor = 0;
    std::shared_ptr<const std::string> m_value;
};

} // namespace vk::server
