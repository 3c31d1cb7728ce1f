// The match service: every /php/ endpoint the app calls, on the match service's own listener.
#pragma once

#include "server/match/AccountEndpoints.h"
#include "server/match/ChatEndpoints.h"
#include "server/match/MatchingEndpoints.h"
#include "server/match/PictureEndpoints.h"
#include "server/match/RecruitmentEndpoints.h"

namespace vk::server {

class HttpRouter;
struct ServiceContext;

class MatchService final
{
public:
    // Room for the largest picture plus the multipart framing around it.
    static constexpr std::size_t maxRequestBytes = PictureEndpoints::maxUploadBytes;

    explicit MatchService(ServiceContext &context);

    void registerOn(HttpRouter &router);

private:
    AccountEndpoints m_account;
    MatchingEndpoints m_matching;
    ChatEndpoints m_chat;
    PictureEndpoints m_pictures;
    RecruitmentEndpoints m_recruitment;
};

} // namespace vk::server
