// Times as the service keeps them (Unix seconds) and as HTTP writes them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vk::server {

class Timestamps final
{
public:
    [[nodiscard]] static std::int64_t now();
    // "Sun, 06 Nov 1994 08:49:37 GMT"
    [[nodiscard]] static std::string httpDate(std::int64_t seconds);
    [[nodiscard]] static std::optional<std::int64_t> parseHttpDate(std::string_view text);
};

} // namespace vk::server
