// The operator's own listener, on loopback only: /healthz (does the store answer) and /metrics (Prometheus).
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace httplib {
class Server;
}

namespace vk::server {

class Database;
class PushStore;
class RequestMetrics;
class SignInGuard;

class AdminSite final
{
public:
    // Where the figures come from; each is read when /metrics is asked for.
    struct Sources
    {
        Database &database;
        const SignInGuard &signIn;
        PushStore &push;
        RequestMetrics &requests;
        // Open connections by site name.
        std::function<std::vector<std::pair<std::string, std::size_t>>()> openConnections;
    };
    // How long /healthz waits for the store to answer before it answers 503.
    static constexpr std::chrono::milliseconds healthWait { 2000 };

    explicit AdminSite(Sources sources);
    ~AdminSite();
    AdminSite(const AdminSite &) = delete;
    AdminSite &operator=(const AdminSite &) = delete;

    // Listens on 127.0.0.1:port on a thread of its own; false with error when the port cannot be had.
    bool start(int port, std::string &error);
    void stop();

    // Every figure as Prometheus text.
    [[nodiscard]] std::string metricsText();

private:
    Sources m_sources;
    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
};

} // namespace vk::server
