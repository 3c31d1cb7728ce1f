// The sites the app shows besides the member site: the public news site, the ticket site and two shops.
#pragma once

#include <string>

namespace vk::server {

class HttpRouter;
class ServerConfig;

class InfoSite final
{
public:
    enum class Kind { Public, Tickets, ServiceShop, DressShop };

    InfoSite(const ServerConfig &config, Kind kind);

    void registerOn(HttpRouter &router);

private:
    struct Page
    {
        std::string title;
        std::string heading;
        std::string body;
    };
    [[nodiscard]] bool page(const std::string &path, Page &page) const;
    [[nodiscard]] std::string siteName() const;
    [[nodiscard]] std::string accent() const;

    const ServerConfig &m_config;
    Kind m_kind;
};

} // namespace vk::server
