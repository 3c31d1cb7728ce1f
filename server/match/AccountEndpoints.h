// Match-service endpoints of the account: sign-in, site token, e-mail check, device, profile, schools.
#pragma once

#include "server/match/AnswerJson.h"

#include <cstdint>
#include <optional>
#include <string>

namespace vk::server {

class HttpRouter;
struct HttpResponse;
class ParamReader;
class RequestParams;
struct ServiceContext;

class AccountEndpoints final
{
public:
    explicit AccountEndpoints(ServiceContext &context);

    void registerOn(HttpRouter &router);

private:
    // One answer per endpoint, in the order the table registers them.
    void signIn(const RequestParams &query, const std::string &clientAddress, HttpResponse &response);
    void siteToken(const RequestParams &query, const std::string &clientAddress, HttpResponse &response);
    void encryptUserId(const RequestParams &query, HttpResponse &response);
    void decryptUserEmail(const RequestParams &query, HttpResponse &response);
    void updateUserEmail(const RequestParams &query, HttpResponse &response);
    void updateDeviceToken(const RequestParams &query, HttpResponse &response);
    void currentHappening(const RequestParams &query, HttpResponse &response);
    void updateProfile(const RequestParams &query, HttpResponse &response);
    void deactivateAccount(const RequestParams &query, HttpResponse &response);
    void schools(const RequestParams &query, HttpResponse &response);
    void reportUser(const RequestParams &query, std::int64_t reporterId, HttpResponse &response);

    // The member whose e-mail address and password the request carries; refuses with a short text otherwise
    // (429 while the account or the client has failed too often).
    std::optional<Member> signedInMember(
        ParamReader &params, const std::string &clientAddress, HttpResponse &response);

    ServiceContext &m_context;
    AnswerJson m_json;
};

} // namespace vk::server
