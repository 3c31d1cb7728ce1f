// Which member may call each match-service endpoint: the session cookie's member against the request.
#pragma once

#include "server/http/Routes.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vk::server {

struct HttpRequest;
struct HttpResponse;
class Crypto;
class MemberStore;
class PictureStore;
class RecruitmentStore;
class SessionStore;

class MemberAccess final : public Routes::Gate
{
public:
    // The match service's session cookie, set by the sign-in and site-token answers.
    static constexpr const char *sessionCookie = "vakomatch_session";

    enum class Rule {
        Public, // anyone: sign-in, schools, happenings, campaign texts
        SignedIn, // any member with a session
        Self, // the parameter names the acting member: it must be the session's member
        OwnEmail, // the parameter is a sealed e-mail address: it must be the session member's
        OwnPicture, // the parameter names a picture: it must be the session member's
        OwnRecruits, // the parameter lists recruits: each must be one the session member recruited
    };
    struct Entry
    {
        const char *path;
        Rule rule;
        const char *parameter = nullptr;
        // Whether the parameter is read from the form body rather than the query.
        bool inForm = false;
    };

    // The table's entry for an endpoint; an endpoint missing from it needs a session (SignedIn).
    [[nodiscard]] static Entry entryFor(std::string_view path);

    MemberAccess(SessionStore &sessions, MemberStore &members, PictureStore &pictures,
        RecruitmentStore &recruitment, const Crypto &crypto);

    // The Set-Cookie value of a new session for the member.
    [[nodiscard]] std::string openSession(std::int64_t memberId);
    // The member the request's session cookie signs in; none without a valid one.
    [[nodiscard]] std::optional<std::int64_t> sessionMember(const HttpRequest &request);

    bool admits(std::string_view path, const HttpRequest &request, const RequestParams &query,
        const RequestParams *form, HttpResponse &response) override;
    // For an upload, whose acting member is a part of its multipart body.
    bool admitsMember(const HttpRequest &request, std::int64_t memberId, HttpResponse &response);

private:
    [[nodiscard]] bool allows(const Entry &entry, std::int64_t member, const std::string &value);

    SessionStore &m_sessions;
    MemberStore &m_members;
    PictureStore &m_pictures;
    RecruitmentStore &m_recruitment;
    const Crypto &m_crypto;
};

} // namespace vk::server
