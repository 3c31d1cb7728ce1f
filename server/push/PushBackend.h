// The push backend the app's push client talks to: installations, badge, openings, notification long-poll.
#pragma once

#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

namespace vk::server {

class PushStore;
class ServerConfig;
struct Installation;

class PushBackend final
{
public:
    static constexpr int maxWaitSeconds = 30;

    PushBackend(const ServerConfig &config, PushStore &push);

    void registerOn(httplib::Server &server);

private:
    // False after answering 401 when the request lacks the application's keys.
    bool authorised(const httplib::Request &request, httplib::Response &response) const;
    void registerInstallation(const httplib::Request &request, httplib::Response &response);
    void showInstallation(const httplib::Request &request, httplib::Response &response);
    void updateInstallation(const httplib::Request &request, httplib::Response &response);
    void pollNotifications(const httplib::Request &request, httplib::Response &response);
    void recordOpening(const httplib::Request &request, httplib::Response &response);
    void recordAnalytics(const httplib::Request &request, httplib::Response &response);

    const ServerConfig &m_config;
    PushStore &m_push;
};

} // namespace vk::server
