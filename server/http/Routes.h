// Registers match-service endpoints whose query (and form body) is parsed before the handler runs.
#pragma once

#include "server/http/RequestParams.h"

#include <functional>
#include <string>

namespace httplib {
class Server;
struct Response;
} // namespace httplib

namespace vk::server {

class Routes final
{
public:
    using QueryHandler = std::function<void(const RequestParams &query, httplib::Response &response)>;
    using FormHandler = std::function<void(
        const RequestParams &query, const RequestParams &form, httplib::Response &response)>;

    static void get(httplib::Server &server, const std::string &path, QueryHandler handler);
    static void postForm(httplib::Server &server, const std::string &path, FormHandler handler);
    // The exact path as an httplib pattern (its dots escaped).
    [[nodiscard]] static std::string exactly(const std::string &path);
};

} // namespace vk::server
