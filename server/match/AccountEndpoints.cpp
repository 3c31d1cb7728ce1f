// Match-service endpoints of the account: sign-in, site token, e-mail check, device, profile, schools.
#include "server/match/AccountEndpoints.h"

#include "server/ServerConfig.h"
#include "server/common/Crypto.h"
#include "server/http/ClientAddress.h"
#include "server/http/HttpReply.h"
#include "server/http/HttpRouter.h"
#include "server/http/InputRules.h"
#include "server/http/ParamReader.h"
#include "server/http/Routes.h"
#include "server/match/MemberAccess.h"
#include "server/match/Nickname.h"
#include "server/match/ServiceContext.h"
#include "server/match/SignInGuard.h"
#include "server/store/MatchStore.h"
#include "server/store/MemberStore.h"
#include "server/store/PictureStore.h"
#include "server/store/PushStore.h"
#include "server/store/SessionStore.h"

namespace vk::server {

namespace {

// Short on purpose: the app takes an answer under 100 characters as a refusal.
constexpr const char *refusedCredentials = "Feil e-postadresse eller passord";
constexpr const char *tooManyFailures = "For mange mislykkede innlogginger. Prøv igjen om en stund.";
constexpr const char *tooManyAtOnce = "For mange innlogginger akkurat nå. Prøv igjen om litt.";
constexpr int busyRetrySeconds = 5;

} // namespace

AccountEndpoints::AccountEndpoints(ServiceContext &context)
    : m_context(context)
    , m_json(context.config)
{
}

std::optional<Member> AccountEndpoints::signedInMember(
    ParamReader &params, const std::string &clientAddress, HttpResponse &response)
{
    const auto email = params.text("email");
    const auto password = email ? params.text("password") : std::nullopt;
    if (!email || !password)
        return std::nullopt;
    auto result = m_context.signInGuard.signIn(*email, *password, clientAddress);
    switch (result.outcome) {
    case SignInGuard::Outcome::SignedIn:
        return std::move(result.member);
    case SignInGuard::Outcome::Refused:
        HttpReply::text(response, refusedCredentials, 403);
        return std::nullopt;
    case SignInGuard::Outcome::Limited:
        HttpReply::text(response, tooManyFailures, 429);
        response.setHeader("Retry-After", std::to_string(m_context.signInGuard.limits().windowSeconds));
        return std::nullopt;
    case SignInGuard::Outcome::Busy:
        HttpReply::text(response, tooManyAtOnce, 503);
        response.setHeader("Retry-After", std::to_string(busyRetrySeconds));
        return std::nullopt;
    }
    return std::nullopt;
}

void AccountEndpoints::registerOn(HttpRouter &router)
{
    static constexpr Routes::Get<AccountEndpoints> endpoints[] = {
        { "/php/encryptUserId.php", &AccountEndpoints::encryptUserId },
        { "/php/decryptUserEmail.php", &AccountEndpoints::decryptUserEmail },
        { "/php/updateUserEmail.php", &AccountEndpoints::updateUserEmail },
        { "/php/updateDeviceToken.php", &AccountEndpoints::updateDeviceToken },
        { "/php/getCurrentHappening.php", &AccountEndpoints::currentHappening },
        { "/php/updateProfile.php", &AccountEndpoints::updateProfile },
        { "/php/deactivateAccount.php", &AccountEndpoints::deactivateAccount },
        { "/php/getSchools.php", &AccountEndpoints::schools },
    };
    // Sign-in failures count per client: behind the operator's proxy, the client the proxy names.
    for (const auto &[path, answer] : { std::pair { "/php/tarvik_login.php", &AccountEndpoints::signIn },
             std::pair { "/php/getToken.php", &AccountEndpoints::siteToken } }) {
        Routes::getWithRequest(router, path, m_context.access,
            [this, answer](const RequestParams &query, const HttpRequest &request, HttpResponse &response) {
                (this->*answer)(query, ClientAddress::of(request, m_context.config.trustedProxy()), response);
            });
    }
    Routes::get(router, *this, endpoints, m_context.access);
    // A report names its reporter, the session's member, so that moderators see how many members reported.
    Routes::getWithRequest(router, "/php/reportUser.php", m_context.access,
        [this](const RequestParams &query, const HttpRequest &request, HttpResponse &response) {
            if (const auto reporter = m_context.access.sessionMember(request))
                reportUser(query, *reporter, response);
        });
}

void AccountEndpoints::signIn(
    const RequestParams &query, const std::string &clientAddress, HttpResponse &response)
{
    ParamReader params(query, response);
    const auto member = signedInMember(params, clientAddress, response);
    if (!member)
        return;
    const auto token = m_context.sessions.issueSiteToken(member->id);
    response.setHeader("Set-Cookie", m_context.access.openSession(member->id));
    HttpReply::jsonText(response,
        m_json.signIn(*member, token, m_context.matches.matchesOf(member->id),
            m_context.pictures.gallery(member->id), m_context.members.schools()));
}

void AccountEndpoints::siteToken(
    const RequestParams &query, const std::string &clientAddress, HttpResponse &response)
{
    ParamReader params(query, response);
    const auto member = signedInMember(params, clientAddress, response);
    if (!member)
        return;
    // The app fetches a token at every start: this also renews its session with the match service.
    response.setHeader("Set-Cookie", m_context.access.openSession(member->id));
    HttpReply::text(response, m_context.sessions.issueSiteToken(member->id));
}

void AccountEndpoints::encryptUserId(const RequestParams &query, HttpResponse &response)
{
    ParamReader params(query, response);
    if (const auto member = params.member("userid", m_context.members))
        HttpReply::text(response, m_context.crypto.seal("uid", std::to_string(member->id)));
}

void AccountEndpoints::decryptUserEmail(const RequestParams &query, HttpResponse &response)
{
    ParamReader params(query, response);
    const auto sealed = params.text("userid");
    if (!sealed)
        return;
    const auto email = m_context.crypto.unseal("email", *sealed);
    if (!email)
        return HttpReply::refuse(response, "ugyldig kryptert adresse");
    HttpReply::text(response, *email);
}

void AccountEndpoints::updateUserEmail(const RequestParams &query, HttpResponse &response)
{
    ParamReader params(query, response);
    const auto memberId = params.id("userid");
    const auto email = memberId ? params.text("email") : std::nullopt;
    if (!email)
        return;
    if (!InputRules::isEmailAddress(*email))
        return HttpReply::refuse(response, "ugyldig e-postadresse");
    switch (m_context.members.adoptEmailSpelling(*memberId, *email)) {
    case MemberStore::EmailChange::Changed:
        return HttpReply::text(response, "SUCCESS");
    case MemberStore::EmailChange::NoMember:
        return HttpReply::refuse(response, "ukjent bruker", 404);
    case MemberStore::EmailChange::Refused:
        return HttpReply::refuse(response, "adressen er ikke Vakonett-kontoens adresse", 403);
    }
}

void AccountEndpoints::updateDeviceToken(const RequestParams &query, HttpResponse &response)
{
    ParamReader params(query, response);
    const auto member = params.member("userid", m_context.members);
    const auto installation = member ? params.text("devicetoken") : std::nullopt;
    if (!installation)
        return;
    if (!Crypto::isUuid(*installation) || !m_context.push.find(*installation))
        return HttpReply::refuse(response, "ukjent installasjon", 404);
    m_context.members.setInstallation(member->id, *installation);
    HttpReply::text(response, "SUCCESS");
}

void AccountEndpoints::currentHappening(const RequestParams &, HttpResponse &response)
{
    HttpReply::text(response, m_context.config.publicSiteBase() + "/arrangementer");
}

void AccountEndpoints::updateProfile(const RequestParams &query, HttpResponse &response)
{
    ParamReader params(query, response);
    const auto memberId = params.id("userid");
    const auto displayName = memberId ? params.text("displayname") : std::nullopt;
    const auto age = displayName ? params.integer("age") : std::nullopt;
    const auto sex = age ? params.text("sex") : std::nullopt;
    const auto infoText = sex ? params.text("infotext") : std::nullopt;
    const auto school = infoText ? params.text("school") : std::nullopt;
    const auto vakoKull = school ? params.text("vakokull") : std::nullopt;
    if (!vakoKull)
        return;
    if (*age < 0 || *age > 150)
        return HttpReply::refuse(response, "alder utenfor gyldig område");
    if (Nickname::carriesLink(*displayName))
        return HttpReply::refuse(response, Nickname::linkRefusal);
    if (!m_context.members.updateProfile(
            *memberId, { *displayName, *age, *sex, *infoText, *school, *vakoKull }))
        return HttpReply::refuse(response, "ukjent bruker", 404);
    HttpReply::text(response, "SUCCESS");
}

void AccountEndpoints::deactivateAccount(const RequestParams &query, HttpResponse &response)
{
    ParamReader params(query, response);
    const auto memberId = params.id("userid");
    if (!memberId)
        return;
    if (!m_context.members.deactivate(*memberId))
        return HttpReply::refuse(response, "ukjent bruker", 404);
    HttpReply::text(response, "SUCCESS");
}

void AccountEndpoints::schools(const RequestParams &, HttpResponse &response)
{
    HttpReply::jsonText(response, m_json.schools(m_context.members.schools()));
}

void AccountEndpoints::reportUser(const RequestParams &query, std::int64_t reporterId, HttpResponse &response)
{
    ParamReader params(query, response);
    const auto memberId = params.id("userid");
    if (!memberId)
        return;
    if (!m_context.members.report(*memberId, reporterId))
        return HttpReply::refuse(response, "ukjent bruker", 404);
    HttpReply::text(response, "SUCCESS");
}

} // namespace vk::server
