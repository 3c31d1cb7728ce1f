// Match-service endpoints of matching: the user list, positions, likes and dislikes, matches, profiles.
#pragma once

#include "server/match/AnswerJson.h"

#include "server/store/MatchStore.h"

#include <string>

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

namespace vk::server {

class RequestParams;
struct ServiceContext;

class MatchingEndpoints final
{
public:
    // Also teaches the user-list cache how to build the list.
    explicit MatchingEndpoints(ServiceContext &context);

    void registerOn(httplib::Server &server);

private:
    // One answer per endpoint, in the order the table registers them.
    void allUsers(const httplib::Request &request, httplib::Response &response);
    void updateLocation(const RequestParams &query, httplib::Response &response);
    void addLike(const RequestParams &query, httplib::Response &response);
    void addDislike(const RequestParams &query, httplib::Response &response);
    void addMatch(const RequestParams &query, httplib::Response &response);
    void myMatches(const RequestParams &query, httplib::Response &response);
    void deleteMatch(const RequestParams &query, httplib::Response &response);
    void matchProfile(const RequestParams &query, httplib::Response &response);
    // A page of candidates near the member, nearest first, so that a phone needs no whole user list.
    void candidates(const RequestParams &query, httplib::Response &response);

    void judge(const RequestParams &query, httplib::Response &response, MatchStore::Verdict verdict);
    [[nodiscard]] std::string buildUserList();

    ServiceContext &m_context;
    AnswerJson m_json;
};

} // namespace vk::server
