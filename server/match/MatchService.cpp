// The match service: every /php/ endpoint the app calls, on the match service's own listener.
#include "server/match/MatchService.h"

#include "server/http/HttpReply.h"
#include "server/http/HttpRouter.h"

namespace vk::server {

// Every endpoint group gets the same shared context. Members are built in the header's declaration
// order, so MatchingEndpoints installs the user-list builder while this constructor runs, before
// anything is registered.
MatchService::MatchService(ServiceContext &context)
    : m_account(context)
    , m_matching(context)
    , m_chat(context)
    , m_pictures(context)
    , m_recruitment(context)
{
}

void MatchService::registerOn(HttpRouter &router)
{
    m_account.registerOn(router);
    m_matching.registerOn(router);
    m_chat.registerOn(router);
    m_pictures.registerOn(router);
    m_recruitment.registerOn(router);
    // The handler writes a body only into a 404 or 413 answer that is still empty, so a refusal an
    // endpoint already wrote stays as it is, and every other status passes through untouched.
    router.setErrorHandler([](const HttpRequest &, HttpResponse &response) {
        if (response.status == 404 && response.body.empty())
            HttpReply::refuse(response, "ukjent adresse", 404);
        else if (response.status == 413 && response.body.empty())
            HttpReply::refuse(response, "forespørselen er for stor", 413);
    });
}

} // namespace vk::server
