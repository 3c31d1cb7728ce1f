// Match-service endpoints of recruitment: campaign texts, invitable numbers, invitations and recruits.
#pragma once

#include <array>
#include <cstddef>

namespace httplib {
class Server;
struct Response;
} // namespace httplib

namespace vk::server {

class RequestParams;
struct ServiceContext;

class RecruitmentEndpoints final
{
public:
    // The thirty keys of the campaign, in the three variants; the minimumReq keys are numbers.
    static const std::array<const char *, 30> campaignKeys;
    static constexpr int maxInvitations = 100;
    static constexpr int maxSmsCharacters = 160;
    // The largest recruitment1 form: room for the numbers of a very large address book.
    static constexpr std::size_t maxNumbersFormBytes = 1024 * 1024;

    explicit RecruitmentEndpoints(ServiceContext &context);

    void registerOn(httplib::Server &server);

private:
    // One answer per endpoint.
    void campaignTexts(const RequestParams &query, httplib::Response &response);
    void invitableNumbers(const RequestParams &query, const RequestParams &form, httplib::Response &response);
    void sendInvitations(const RequestParams &query, httplib::Response &response);
    void saveShownMessage(const RequestParams &query, httplib::Response &response);
    void markRecruitsShown(const RequestParams &query, httplib::Response &response);
    void recruits(const RequestParams &query, httplib::Response &response);
    // Test hooks (--test-hooks only): a recruit joins; the invitations a member's outbox holds.
    void recordRecruit(const RequestParams &query, httplib::Response &response);
    void outbox(const RequestParams &query, httplib::Response &response);

    ServiceContext &m_context;
};

} // namespace vk::server
