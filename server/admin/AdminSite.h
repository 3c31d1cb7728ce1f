// The operator's own site, on loopback only: /healthz (does the store answer) and /metrics (Prometheus).
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vk::server {

class HttpRouter;
class Database;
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
        RequestMetrics &requests;
        // Open connections by site name.
        std::function<std::vector<std::pair<std::string, std::size_t>>()> openConnections;
        // Push long polls parked right now.
        std::function<std::size_t()> waitingPolls;
    };
    // How long /healthz waits for the store to answer before it answers 503.
    static constexpr std::chrono::milliseconds healthWait { 2000 };

    explicit AdminSite(Sources sources);

    // Its routes; the server listens for them on loopback only (health and figures are the operator's).
    void registerOn(HttpRouter &router);

    // Every figure as Prometheus text.
    [[nodiscard]] std::string metricsText();

private:
    Sources m_sources;
};

} // namespace vk::server
