// The operator's own listener, on loopback only: /healthz (does the store answer) and /metrics (Prometheus).
#include "server/admin/AdminSite.h"

#include "server/admin/RequestMetrics.h"
#include "server/http/HttpRouter.h"
#include "server/match/SignInGuard.h"
#include "server/store/Database.h"

#include <sstream>

namespace vk::server {

AdminSite::AdminSite(Sources sources)
    : m_sources(std::move(sources))
{
}

void AdminSite::registerOn(HttpRouter &router)
{
    router.get("/healthz", [this](const HttpRequest &, HttpResponse &response) {
        if (m_sources.database.answers(healthWait))
            return response.setContent("ok\n", "text/plain; charset=utf-8");
        response.status = 503;
        response.setContent("the store does not answer\n", "text/plain; charset=utf-8");
    });
    router.get("/metrics", [this](const HttpRequest &, HttpResponse &response) {
        response.setContent(metricsText(), "text/plain; version=0.0.4; charset=utf-8");
    });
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
        << "vakonett_waiting_long_polls " << m_sources.waitingPolls() << "\n";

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
