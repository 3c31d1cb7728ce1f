// Match-service endpoints of matching: the user list, positions, likes and dislikes, matches, profiles.
#pragma once

#include "server/match/AnswerJson.h"

#include "server/store/MatchStore.h"

#include <string>

namespace vk::server {

class HttpRouter;
struct HttpRequest;
struct HttpResponse;
class RequestParams;
struct ServiceContext;

class MatchingEndpoints final
{
public:
    // Also teaches the user-list cache how to build the list.
    explicit MatchingEndpoints(ServiceContext &context);

    void registerOn(HttpRouter &router);

private:
    // One answer per endpoint, in the order the table registers them.
    void allUsers(const HttpRequest &request, HttpResponse &response);
    void updateLocation(const RequestParams &query, HttpResponse &response);
    void addLike(const RequestParams &query, HttpResponse &response);
    void addDislike(const RequestParams &query, HttpResponse &response);
    void addMatch(const RequestParams &query, HttpResponse &response);
    void myMatches(const RequestParams &query, HttpResponse &response);
    void deleteMatch(const RequestParams &query, HttpResponse &response);
    void matchProfile(const RequestParams &query, HttpResponse &response);
    // A page of candidates near the member, nearest first, so that a phone needs no whole user list.
    void candidates(const RequestParams &query, HttpResponse &response);

    void judge(const RequestParams &query, HttpResponse &response, MatchStore::Verdict verdict);
    [[nodiscard]] std::string buildUserList();

    ServiceContext &m_context;
    AnswerJson m_json;
};

} // namespace vk::server
