// Match-service endpoints of matching: the user list, positions, likes and dislikes, matches, profiles.
#pragma once

#include "server/match/AnswerJson.h"

#include <string>

namespace httplib {
class Server;
}

namespace vk::server {

struct ServiceContext;

class MatchingEndpoints final
{
public:
    // Also teaches the user-list cache how to build the list.
    explicit MatchingEndpoints(ServiceContext &context);

    void registerOn(httplib::Server &server);

private:
    [[nodiscard]] std::string buildUserList();

    ServiceContext &m_context;
    AnswerJson m_json;
};

} // namespace vk::server
