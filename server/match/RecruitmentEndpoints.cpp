// Match-service endpoints of recruitment: campaign texts, invitable numbers, invitations and recruits.
#include "server/match/RecruitmentEndpoints.h"

#include "server/ServerConfig.h"
#include "server/common/Crypto.h"
#include "server/common/Encoding.h"
#include "server/http/HttpReply.h"
#include "server/http/HttpRouter.h"
#include "server/http/InputRules.h"
#include "server/http/ParamReader.h"
#include "server/http/Routes.h"
#include "server/match/MemberAccess.h"
#include "server/match/ServiceContext.h"
#include "server/store/MemberStore.h"
#include "server/store/RecruitmentStore.h"

#include <nlohmann/json.hpp>

namespace vk::server {

// campaignTexts answers with exactly these keys, in this order, whatever the store holds: ten keys
// per variant, the second and Default variants repeating the first ten with a suffix.
const std::array<const char *, 30> RecruitmentEndpoints::campaignKeys {
    "screen1Header",
    "screen1Ingress",
    "screen2Ingress",
    "screen3TopText",
    "smsMessageText",
    "alertBoxTitle",
    "alertBoxText",
    "screen1Image",
    "successMsg1",
    "minimumReq1",
    "screen1Header2",
    "screen1Ingress2",
    "screen2Ingress2",
    "screen3TopText2",
    "smsMessageText2",
    "alertBoxTitle2",
    "alertBoxText2",
    "screen1Image2",
    "successMsg2",
    "minimumReq2",
    "screen1HeaderDefault",
    "screen1IngressDefault",
    "screen2IngressDefault",
    "screen3TopTextDefault",
    "smsMessageTextDefault",
    "alertBoxTitleDefault",
    "alertBoxTextDefault",
    "screen1ImageDefault",
    "successMsgDefault",
    "minimumReqDefault",
};

namespace {

// Joins with commas and no spaces: {"4791", "4792"} gives "4791,4792", and an empty list gives an
// empty text.
std::string joined(const std::vector<std::string> &items)
{
    std::string text;
    for (const auto &item : items) {
        if (!text.empty())
            text += ",";
        text += item;
    }
    return text;
}

// True for an empty list, so a caller that needs at least one number checks for that itself, as
// sendInvitations does.
bool allPhoneNumbers(const std::vector<std::string> &numbers)
{
    for (const auto &number : numbers) {
        if (!InputRules::isPhoneNumber(number))
            return false;
    }
    return true;
}

// The id goes out as a decimal text, not a JSON number, as recordRecruit also returns it.
nlohmann::json recruitEntry(const Recruit &recruit)
{
    return { { "data",
        { { "recruitment_ok_id", std::to_string(recruit.id) }, { "recruit_first_name", recruit.firstName },
            { "recruit_last_name", recruit.lastName } } } };
}

} // namespace

RecruitmentEndpoints::RecruitmentEndpoints(ServiceContext &context)
    : m_context(context)
{
}

void RecruitmentEndpoints::registerOn(HttpRouter &router)
{
    // Every route, test hooks included, goes through m_context.access. recruitment1 is the only
    // form post and is capped at maxNumbersFormBytes; the rest read the query string,
    // sendInvitations too.
    static constexpr Routes::Get<RecruitmentEndpoints> queries[] = {
        { "/php/getRecruitmentTexts.php", &RecruitmentEndpoints::campaignTexts },
        { "/php/recruitment2.php", &RecruitmentEndpoints::sendInvitations },
        { "/php/saveRecMessage.php", &RecruitmentEndpoints::saveShownMessage },
        { "/php/setShownRecruitments.php", &RecruitmentEndpoints::markRecruitsShown },
        { "/php/getRecruitments.php", &RecruitmentEndpoints::recruits },
    };
    static constexpr Routes::PostForm<RecruitmentEndpoints> forms[] = {
        { "/php/recruitment1.php", &RecruitmentEndpoints::invitableNumbers, maxNumbersFormBytes },
    };
    Routes::get(router, *this, queries, m_context.access);
    Routes::postForm(router, *this, forms, m_context.access);
    // The /test/ hooks are registered only when the service runs with test hooks; otherwise those
    // paths are never routed.
    if (!m_context.testHooks)
        return;
    static constexpr Routes::Get<RecruitmentEndpoints> hooks[] = {
        { "/test/recordRecruit", &RecruitmentEndpoints::recordRecruit },
        { "/test/outbox", &RecruitmentEndpoints::outbox },
    };
    Routes::get(router, *this, hooks, m_context.access);
}

void RecruitmentEndpoints::campaignTexts(const RequestParams &, HttpResponse &response)
{
    const auto texts = m_context.recruitment.campaignTexts();
    nlohmann::json answer = nlohmann::json::object();
    // A key the store lacks answers as an empty text, and a minimumReq value that
    // InputRules::integer cannot read answers as 0.
    for (const char *key : campaignKeys) {
        const auto it = texts.find(key);
        const std::string value = it == texts.end() ? std::string {} : it->second;
        // rfind(prefix, 0) == 0 is a starts-with test, so screen1Image also matches screen1Image2
        // and screen1ImageDefault; an image value that is not a UUID goes out unchanged.
        if (std::string_view(key).rfind("minimumReq", 0) == 0)
            answer[key] = InputRules::integer(value).value_or(0);
        else if (std::string_view(key).rfind("screen1Image", 0) == 0 && Crypto::isUuid(value))
            answer[key] = m_context.config.pictureAddress(value); // a kept picture, on today's address
        else
            answer[key] = value;
    }
    HttpReply::json(response, answer);
}

void RecruitmentEndpoints::invitableNumbers(
    const RequestParams &query, const RequestParams &form, HttpResponse &response)
{
    // Each ParamReader is handed the response, and on a missing or unreadable value the handler
    // returns without writing anything itself.
    ParamReader params(query, response);
    const auto member = params.member("userid", m_context.members);
    if (!member)
        return;
    ParamReader fields(form, response);
    const auto numbers = fields.text("numbers");
    if (!numbers)
        return;
    // No upper bound on the count here, unlike sendInvitations: only the form's byte cap limits
    // it. The answer is the numbers members.nonMembers returns, joined by commas.
    const auto list = InputRules::commaList(*numbers);
    if (!allPhoneNumbers(list))
        return HttpReply::refuse(response, "numbers må være telefonnumre skilt med komma");
    HttpReply::json(response, { { "data", joined(m_context.members.nonMembers(list)) } });
}

void RecruitmentEndpoints::sendInvitations(const RequestParams &query, HttpResponse &response)
{
    ParamReader params(query, response);
    const auto member = params.member("userid", m_context.members);
    // Each parameter is read only when the one before was found, so at most one missing parameter
    // is reported and the later ones stay unread.
    const auto phone = member ? params.text("phone") : std::nullopt;
    const auto numbers = phone ? params.text("numbers") : std::nullopt;
    const auto message = numbers ? params.text("sms_message") : std::nullopt;
    if (!message)
        return;
    // The checks run in a fixed order (phone, numbers, count, message) and the first failure is
    // the refusal; nothing is queued unless every one passes. 100 numbers pass, 101 are refused.
    const auto list = InputRules::commaList(*numbers);
    if (!InputRules::isPhoneNumber(*phone))
        return HttpReply::refuse(response, "phone er ikke et telefonnummer");
    if (list.empty() || !allPhoneNumbers(list))
        return HttpReply::refuse(response, "numbers må være telefonnumre skilt med komma");
    if (list.size() > maxInvitations)
        return HttpReply::refuse(response, "høyst 100 mottakere om gangen");
    // An empty message is refused before any counting; the upper limit uses
    // Encoding::characterCount rather than the byte size().
    if (message->empty() || Encoding::characterCount(*message) > maxSmsCharacters)
        return HttpReply::refuse(response, "meldingen må ha 1 til 160 tegn");
    m_context.recruitment.queueInvitations(member->id, *phone, list, *message);
    HttpReply::text(response, "SUCCESS");
}

void RecruitmentEndpoints::saveShownMessage(const RequestParams &query, HttpResponse &response)
{
    ParamReader params(query, response);
    // The member is taken by id alone, without a members lookup; an unknown id shows only when the
    // store reports false, which answers 404.
    const auto memberId = params.id("userid");
    const auto message = memberId ? params.text("message") : std::nullopt;
    const auto date = message ? params.text("date") : std::nullopt;
    if (!date)
        return;
    if (!m_context.recruitment.saveShownMessage(*memberId, *message, *date))
        return HttpReply::refuse(response, "ukjent bruker", 404);
    HttpReply::text(response, "SUCCESS");
}

void RecruitmentEndpoints::markRecruitsShown(const RequestParams &query, HttpResponse &response)
{
    ParamReader params(query, response);
    const auto text = params.text("recruitment_ok_ids");
    if (!text)
        return;
    std::vector<std::int64_t> ids;
    // All or nothing: one id that does not read refuses the request before markShown, so none of
    // the listed recruits is marked.
    for (const auto &item : InputRules::commaList(*text)) {
        const auto id = InputRules::id(item);
        if (!id)
            return HttpReply::refuse(response, "recruitment_ok_ids må være id-er skilt med komma");
        ids.push_back(*id);
    }
    m_context.recruitment.markShown(ids);
    HttpReply::text(response, "SUCCESS");
}

void RecruitmentEndpoints::recruits(const RequestParams &query, HttpResponse &response)
{
    ParamReader params(query, response);
    const auto member = params.member("userid", m_context.members);
    if (!member)
        return;
    // data holds only the recruits not yet shown and data_all every one, and the count is of all
    // of them: three recruits of which one is shown give 2, 3 and 3.
    auto unshown = nlohmann::json::array();
    auto all = nlohmann::json::array();
    const auto recruits = m_context.recruitment.recruits(member->id);
    for (const auto &recruit : recruits) {
        all.push_back(recruitEntry(recruit));
        if (!recruit.shown)
            unshown.push_back(recruitEntry(recruit));
    }
    HttpReply::json(response,
        { { "data", unshown }, { "data_all", all },
            { "recruitments_total_count", static_cast<int>(recruits.size()) } });
}

void RecruitmentEndpoints::recordRecruit(const RequestParams &query, HttpResponse &response)
{
    ParamReader params(query, response);
    const auto member = params.member("userid", m_context.members);
    const auto first = member ? params.text("first") : std::nullopt;
    const auto last = first ? params.text("last") : std::nullopt;
    if (!last)
        return;
    // Both names are taken as they are, with no checks, and the new id is returned as text, like
    // recruitEntry's.
    const auto id = m_context.recruitment.addRecruit(member->id, *first, *last);
    HttpReply::json(response, { { "recruitment_ok_id", std::to_string(id) } });
}

void RecruitmentEndpoints::outbox(const RequestParams &query, HttpResponse &response)
{
    ParamReader params(query, response);
    const auto member = params.member("userid", m_context.members);
    if (!member)
        return;
    auto list = nlohmann::json::array();
    // One entry per message the store's outbox holds for the member.
    for (const auto &sms : m_context.recruitment.outbox(member->id))
        list.push_back(
            { { "sender", sms.senderPhone }, { "recipient", sms.recipient }, { "message", sms.message } });
    HttpReply::json(response, { { "outbox", list } });
}

} // namespace vk::server
