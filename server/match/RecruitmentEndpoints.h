// Match-service endpoints of recruitment: campaign texts, invitable numbers, invitations and recruits.
#pragma once

#include <array>

namespace httplib {
class Server;
}

namespace vk::server {

struct ServiceContext;

class RecruitmentEndpoints final
{
public:
    // The thirty keys of the campaign, in the three variants; the minimumReq keys are numbers.
    static const std::array<const char *, 30> campaignKeys;
    static constexpr int maxInvitations = 100;
    static constexpr int maxSmsCharacters = 160;

    explicit RecruitmentEndpoints(ServiceContext &context);

    void registerOn(httplib::Server &server);

private:
    ServiceContext &m_context;
};

} // namespace vk::server
