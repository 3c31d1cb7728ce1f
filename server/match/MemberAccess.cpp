// Which member may call each match-service endpoint: the session cookie's member against the request.
#include "server/match/MemberAccess.h"

#include "server/common/Crypto.h"
#include "server/http/HttpReply.h"
#include "server/http/HttpRouter.h"
#include "server/http/InputRules.h"
#include "server/http/RequestAuth.h"
#include "server/store/MemberStore.h"
#include "server/store/PictureStore.h"
#include "server/store/RecruitmentStore.h"
#include "server/store/SessionStore.h"

#include <algorithm>
#include <iterator>

namespace vk::server {

namespace {

using Rule = MemberAccess::Rule;

// Every endpoint of the match service and who may call it. The picture files are public: the user list
// hands out their addresses.
constexpr MemberAccess::Entry entries[] = {
    { "/php/tarvik_login.php", Rule::Public },
    { "/php/getToken.php", Rule::Public },
    { "/php/getCurrentHappening.php", Rule::Public },
    { "/php/getSchools.php", Rule::Public },
    { "/php/getRecruitmentTexts.php", Rule::Public },
    { "/php/encryptUserId.php", Rule::Self, "userid" },
    { "/php/decryptUserEmail.php", Rule::OwnEmail, "userid" },
    { "/php/updateUserEmail.php", Rule::Self, "userid" },
    { "/php/updateDeviceToken.php", Rule::Self, "userid" },
    { "/php/updateProfile.php", Rule::Self, "userid" },
    { "/php/deactivateAccount.php", Rule::Self, "userid" },
    { "/php/reportUser.php", Rule::SignedIn },
    { "/php/getAllUsers.php", Rule::SignedIn },
    { "/php/getMatchProfile.php", Rule::SignedIn },
    // The sender is the session's member; the endpoint checks that the recipient liked them or is a match.
    { "/php/sendPush.php", Rule::SignedIn },
    { "/php/updateLocation.php", Rule::Self, "userid" },
    { "/php/getCandidates.php", Rule::Self, "userid" },
    { "/php/addLike.php", Rule::Self, "fromid" },
    { "/php/addDislike.php", Rule::Self, "fromid" },
    { "/php/addMatch.php", Rule::Self, "userid1" },
    { "/php/getMyMatches.php", Rule::Self, "userid" },
    { "/php/deleteMatch.php", Rule::Self, "fromid" },
    // The store only opens a conversation of the two members named, and only under their own match id.
    { "/php/getChatMessages.php", Rule::Self, "fromid" },
    { "/php/sendMessage.php", Rule::Self, "fromid", true },
    { "/php/uploadPhoto.php", Rule::Self, "userid" },
    { "/php/deleteImage.php", Rule::OwnPicture, "imageid" },
    { "/php/recruitment1.php", Rule::Self, "userid" },
    { "/php/recruitment2.php", Rule::Self, "userid" },
    { "/php/saveRecMessage.php", Rule::Self, "userid" },
    { "/php/setShownRecruitments.php", Rule::OwnRecruits, "recruitment_ok_ids" },
    { "/php/getRecruitments.php", Rule::Self, "userid" },
    // Served only with --test-hooks, for the end-to-end tests.
    { "/test/recordRecruit", Rule::Public },
    { "/test/outbox", Rule::Public },
};

// Fourteen days in seconds, 1,209,600. It sets both the stored session's lifetime and the cookie's
// Max-Age.
constexpr std::int64_t sessionLifetime = 14 * 24 * 3600;

// Every refusal from the gate uses status 403.
void refuse(HttpResponse &response, const char *reason)
{
    HttpReply::refuse(response, reason, 403);
}

} // namespace

// A linear search for the exact path. A path missing from the table gets an entry with an empty
// path, SignedIn and no parameter.
MemberAccess::Entry MemberAccess::entryFor(std::string_view path)
{
    const auto entry = std::find_if(
        std::begin(entries), std::end(entries), [path](const Entry &entry) { return entry.path == path; });
    return entry == std::end(entries) ? Entry { "", Rule::SignedIn } : *entry;
}

MemberAccess::MemberAccess(SessionStore &sessions, MemberStore &members, PictureStore &pictures,
    RecruitmentStore &recruitment, const Crypto &crypto)
    : m_sessions(sessions)
    , m_members(members)
    , m_pictures(pictures)
    , m_recruitment(recruitment)
    , m_crypto(crypto)
{
}

std::string MemberAccess::openSession(std::int64_t memberId)
{
    // Path=/php/ limits the cookie to the match endpoints, and HttpOnly hides it from page
    // scripts.
    return std::string(sessionCookie) + "=" + m_sessions.openMatchSession(memberId, sessionLifetime)
        + "; Path=/php/; HttpOnly; SameSite=Lax; Max-Age=" + std::to_string(sessionLifetime);
}

std::optional<std::int64_t> MemberAccess::sessionMember(const HttpRequest &request)
{
    const auto cookie = RequestAuth::cookie(request, sessionCookie);
    // A request without the cookie gets no member, and the session store is not asked.
    return cookie ? m_sessions.memberOfMatchSession(*cookie) : std::nullopt;
}

bool MemberAccess::admits(std::string_view path, const HttpRequest &request, const RequestParams &query,
    const RequestParams *form, HttpResponse &response)
{
    // Public endpoints pass before any cookie is read. SignedIn needs only a valid session. The
    // remaining rules also check the named parameter against the session's member.
    const Entry entry = entryFor(path);
    if (entry.rule == Rule::Public)
        return true;
    const auto member = sessionMember(request);
    if (!member) {
        refuse(response, "du er ikke logget inn – logg inn i appen på nytt");
        return false;
    }
    if (entry.rule == Rule::SignedIn)
        return true;
    // The form is used only when the entry asks for it and a form was passed; otherwise the query
    // is read. sendMessage's fromid comes from its form.
    const RequestParams &params = entry.inForm && form ? *form : query;
    // A missing value is left to the endpoint, which refuses it as malformed.
    const auto value = params.value(entry.parameter);
    // Any value the rule does not disprove is admitted. The endpoint still validates it.
    if (!value || allows(entry, *member, *value))
        return true;
    refuse(response, "du har ikke tilgang til dette");
    return false;
}

// Makes the same two refusals as admits, but compares a member id the caller has already read.
bool MemberAccess::admitsMember(const HttpRequest &request, std::int64_t memberId, HttpResponse &response)
{
    const auto member = sessionMember(request);
    if (!member) {
        refuse(response, "du er ikke logget inn – logg inn i appen på nytt");
        return false;
    }
    if (*member == memberId)
        return true;
    refuse(response, "du har ikke tilgang til dette");
    return false;
}

bool MemberAccess::allows(const Entry &entry, std::int64_t member, const std::string &value)
{
    switch (entry.rule) {
    case Rule::Public:
    case Rule::SignedIn:
        return true;
    case Rule::Self: {
        // A malformed id is the endpoint's to refuse; it acts for nobody.
        const auto id = InputRules::id(value);
        return !id || *id == member;
    }
    case Rule::OwnEmail: {
        // A value that does not unseal under "email" passes. One that unseals must equal the
        // stored e-mail of the session's member, and is refused if that member is not found.
        const auto email = m_crypto.unseal("email", value);
        const auto self = email ? m_members.find(member) : std::nullopt;
        return !email || (self && *email == self->email);
    }
    case Rule::OwnPicture: {
        // A non-UUID or unknown picture id passes here; deleteImage refuses each of them itself.
        const auto picture = Crypto::isUuid(value) ? m_pictures.find(value) : std::nullopt;
        return !picture || picture->memberId == member;
    }
    case Rule::OwnRecruits:
        // One recruit recruited by another member refuses the whole list. Malformed items,
        // recruits with no recruiter, and an empty list all pass.
        for (const auto &item : InputRules::commaList(value)) {
            const auto id = InputRules::id(item);
            const auto recruiter = id ? m_recruitment.recruiterOf(*id) : std::nullopt;
            if (recruiter && *recruiter != member)
                return false;
        }
        return true;
    }
    // Reached only for a rule value outside the cases above.
    return false;
}

} // namespace vk::server
