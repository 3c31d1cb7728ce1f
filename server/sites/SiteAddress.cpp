// A plain-HTTP address of one of the sites ("http://host:port/path"), and the same address on a shifted port.
#include "server/sites/SiteAddress.h"

#include <charconv>

namespace vk::server {

std::optional<SiteAddress> SiteAddress::parse(std::string_view text)
{
    constexpr std::string_view scheme = "http://";
    if (text.substr(0, scheme.size()) != scheme)
        return std::nullopt;
    text.remove_prefix(scheme.size());
    const auto slash = text.find('/');
    const auto authority = text.substr(0, slash);
    SiteAddress address;
    address.m_path = slash == std::string_view::npos ? std::string {} : std::string(text.substr(slash));
    const auto colon = authority.rfind(':');
    if (colon == std::string_view::npos) {
        address.m_host = std::string(authority);
    } else {
        address.m_host = std::string(authority.substr(0, colon));
        const auto digits = authority.substr(colon + 1);
        const auto [end, error]
            = std::from_chars(digits.data(), digits.data() + digits.size(), address.m_port);
        if (error != std::errc {} || end != digits.data() + digits.size() || address.m_port <= 0
            || address.m_port > 65535)
            return std::nullopt;
    }
    if (address.m_host.empty() || address.m_host.find_first_of("@ ") != std::string::npos)
        return std::nullopt;
    address.spell();
    return address;
}

SiteAddress SiteAddress::shifted(int offset) const
{
    SiteAddress address = *this;
    address.m_port += offset;
    address.spell();
    return address;
}

void SiteAddress::spell()
{
    m_text = "http://" + m_host + ":" + std::to_string(m_port) + m_path;
}

} // namespace vk::server
