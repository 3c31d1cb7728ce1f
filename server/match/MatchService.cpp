// The match service: every /php/ endpoint the app calls, on the match service's own listener.
#include "server/match/MatchService.h"

#include "server/http/HttpReply.h"

#include <httplib.h>

namespace vk::server {

MatchService::MatchService(ServiceContext &context)
    : m_account(context)
    , m_matching(context)
    , m_chat(context)
    , m_pictures(context)
    , m_recruitment(context)
{
}

void MatchService::registerOn(httplib::Server &server)
{
    m_account.registerOn(server);
    m_matching.registerOn(server);
    m_chat.registerOn(server);
    m_pictures.registerOn(server);
    m_recruitment.registerOn(server);
    server.set_error_handler([](const httplib::Request &, httplib::Response &response) {
        if (response.status == 404 && response.body.empty())
            HttpReply::refuse(response, "ukjent adresse", 404);
        else if (response.status == 413 && response.body.empty())
            HttpReply::refuse(response, "forespørselen er for stor", 413);
    });
}

} // namespace vk::server
