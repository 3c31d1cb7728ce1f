// The address of the client a request comes from: the peer's, or behind the operator's own proxy, the one the
// proxy names.
#include "server/http/ClientAddress.h"

#include "server/http/HttpRouter.h"

#include <arpa/inet.h>

namespace vk::server {

bool ClientAddress::isIpAddress(std::string_view text)
{
    if (text.empty() || text.size() > INET6_ADDRSTRLEN)
        return false;
    const std::string address(text);
    unsigned char bytes[sizeof(in6_addr)];
    return ::inet_pton(AF_INET, address.c_str(), bytes) == 1
        || ::inet_pton(AF_INET6, address.c_str(), bytes) == 1;
}

std::string ClientAddress::of(
    std::string_view peer, std::optional<std::string_view> realIp, const std::string &trustedProxy)
{
    if (trustedProxy.empty() || peer != trustedProxy || !realIp)
        return std::string(peer);
    std::string_view named = *realIp;
    while (!named.empty() && named.front() == ' ')
        named.remove_prefix(1);
    while (!named.empty() && named.back() == ' ')
        named.remove_suffix(1);
    return isIpAddress(named) ? std::string(named) : std::string(peer);
}

std::string ClientAddress::of(const HttpRequest &request, const std::string &trustedProxy)
{
    if (!request.hasHeader("X-Real-IP"))
        return of(request.remoteAddress, std::nullopt, trustedProxy);
    return of(request.remoteAddress, request.header("X-Real-IP"), trustedProxy);
}

} // namespace vk::server
