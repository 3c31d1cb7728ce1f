// Match-service endpoints of the account: sign-in, site token, e-mail check, device, profile, schools.
#pragma once

#include "server/match/AnswerJson.h"

#include <optional>

namespace httplib {
class Server;
struct Response;
} // namespace httplib

namespace vk::server {

class ParamReader;
struct ServiceContext;

class AccountEndpoints final
{
public:
    explicit AccountEndpoints(ServiceContext &context);

    void registerOn(httplib::Server &server);

private:
    // The member whose e-mail address and password the request carries; refuses with a short text otherwise.
    std::optional<Member> signedInMember(ParamReader &params, httplib::Response &response);

    ServiceContext &m_context;
    AnswerJson m_json;
};

} // namespace vk::server
