// The address of the client a request comes from: the peer's, or behind the operator's own proxy, the one the
// proxy names.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vk::server {

struct HttpRequest;
class ClientAddress final
{
public:
    // The X-Real-IP header counts only on a request whose peer is trustedProxy (none when empty), and only
    // when it holds one IPv4 or IPv6 address; anyone else could write any address there.
    [[nodiscard]] static std::string of(const HttpRequest &request, const std::string &trustedProxy);
    [[nodiscard]] static std::string of(
        std::string_view peer, std::optional<std::string_view> realIp, const std::string &trustedProxy);
    [[nodiscard]] static bool isIpAddress(std::string_view text);
};

} // namespace vk::server
