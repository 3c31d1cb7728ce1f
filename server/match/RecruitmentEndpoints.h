// Match-service endpoints of recruitment: campaign texts, invitable numbers, invitations and recruits.
#pragma once

#include <array>
#include <cstddef>

namespace vk::server {

class HttpRouter;
struct HttpResponse;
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

    void registerOn(HttpRouter &router);

private:
    // One answer per endpoint.
    void campaignTexts(const RequestParams &query, HttpResponse &response);
    void invitableNumbers(const RequestParams &query, const RequestParams &form, HttpResponse &response);
    void sendInvitations(const RequestParams &query, HttpResponse &response);
    void saveShownMessage(const RequestParams &query, HttpResponse &response);
    void markRecruitsShown(const RequestParams &query, HttpResponse &response);
    void recruits(const RequestParams &query, HttpResponse &response);
    // Test hooks (--test-hooks only): a recruit joins; the invitations a member's outbox holds.
    void recordRecruit(const RequestParams &query, HttpResponse &response);
    void outbox(const RequestParams &query, HttpResponse &response);

    ServiceContext &m_context;
};

} // namespace vk::server
