// The operator's own listener, on loopback only: /healthz (does the store answer) and /metrics (Prometheus).
#include "server/admin/AdminSite.h"

#include "server/admin/RequestMetrics.h"
#include "server/match/SignInGuard.h"
#include "server/store/Database.h"
#include "server/store/PushStore.h"

#include <httplib.h>

#include <sstream>

namespace vk::server {

AdminSite::AdminSite(Sources sources)
    : m_sources(std::move(sources))
    , m_server(std::make_unique<httplib::Server>())
{
    m_server->new_task_queue = [] { return new httplib::ThreadPool(2); };
    m_server->Get("/healthz", [this](const httplib::Request &, httplib::Response &response) {
        if (m_sources.database.answers(healthWait))
            return response.set_content("ok\n", "text/plain; charset=utf-8");
        response.status = 503;
        response.set_content("the store does not answer\n", "text/plain; charset=utf-8");
    });
    m_server->Get("/metrics", [this](const httplib::Request &, httplib::Response &response) {
        response.set_content(metricsText(), "text/plain; version=0.0.4; charset=utf-8");
    });
}

AdminSite::~AdminSite()
{
    stop();
}

bool AdminSite::start(int port, std::string &error)
{
    // Health and figures are the operator's: never on an address others reach.
    if (!m_server->bind_to_port("127.0.0.1", port)) {
        error = "cannot listen on 127.0.0.1:" + std::to_string(port) + " (admin)";
        return false;
    }
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    // Only a running server can be stopped again.
    while (!m_server->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

void AdminSite::stop()
{
    if (m_thread.joinable()) {
        m_server->stop();
        m_thread.join();
    }
}

std::string AdminSite::metricsText()
{
    std::ostringstream out;
    out << m_sources.requests.text();

    out << "# HELP vakonett_open_connections Client connections open, by site.\n"
           "# TYPE vakonett_open_connections gauge\n";
    for (const auto &[site, count] : m_sources.openConnections())
        out << "vakonett_open_connections{site=\"" << RequestMetrics::label(site) << "\"} " << count << "\n";

    out << "# HELP vakonett_waiting_long_polls Push long polls waiting for a notification.\n"
           "# TYPE vakonett_waiting_long_polls gauge\n"
        << "vakonett_waiting_long_polls " << m_sources.push.waitingPolls() << "\n";

    const auto pool = m_sources.database.poolUse();
    out << "# HELP vakonett_database_connections Connections to the store, in all.\n"
           "# TYPE vakonett_database_connections gauge\n"
        << "vakonett_database_connections " << pool.size << "\n"
        << "# HELP vakonett_database_connections_in_use Connections lent to an operation.\n"
           "# TYPE vakonett_database_connections_in_use gauge\n"
        << "vakonett_database_connections_in_use " << pool.inUse << "\n"
        << "# HELP vakonett_database_connection_waiting Operations waiting for a connection now.\n"
           "# TYPE vakonett_database_connection_waiting gauge\n"
        << "vakonett_database_connection_waiting " << pool.waiting << "\n"
        << "# HELP vakonett_database_connection_waits_total Operations that had to wait for a connection.\n"
           "# TYPE vakonett_database_connection_waits_total counter\n"
        << "vakonett_database_connection_waits_total " << pool.waits << "\n";

    const auto refusals = m_sources.signIn.refusals();
    out << "# HELP vakonett_sign_in_refusals_total Sign-ins refused, by cause.\n"
           "# TYPE vakonett_sign_in_refusals_total counter\n";
    for (const auto &[cause, count] :
        { std::pair { "credentials", refusals.credentials }, std::pair { "suspended", refusals.suspended },
            std::pair { "limited", refusals.limited }, std::pair { "busy", refusals.busy } })
        out << "vakonett_sign_in_refusals_total{cause=\"" << cause << "\"} " << count << "\n";
    return out.str();
}

} // namespace vk::server
