// The member site: its app interface (token sign-in, e-mail lookup) behind basic auth, sessions and pages.
#include "server/sites/MemberSite.h"

#include "server/ServerConfig.h"
#include "server/common/Crypto.h"
#include "server/http/ClientAddress.h"
#include "server/http/HtmlPage.h"
#include "server/http/HttpReply.h"
#include "server/http/HttpRouter.h"
#include "server/http/InputRules.h"
#include "server/http/RequestAuth.h"
#include "server/http/RequestParams.h"
#include "server/match/SignInGuard.h"
#include "server/store/MemberStore.h"
#include "server/store/SessionStore.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace vk::server {

namespace {

// The realm named in the basic-auth challenge on both app routes.
constexpr const char *realm = "Vakonett app";
constexpr const char *signedOutTitle = "Logg inn – Vakonett";

// Where sign-in sends the visitor when next is missing or rejected.
constexpr const char *defaultReturnPath = "/profile/view";
// Both the sealing in signInPage and the unsealing in hasFormToken must use this same label, or no
// token would ever match.
constexpr const char *formTokenPurpose = "sign-in-form";

// Only a plain path on this site: browsers drop tabs and line breaks from an address, and read "//host",
// "/\host" or "/<tab>/host" as another site's.
std::string safeReturnPath(const std::optional<std::string> &next)
{
    // Accepts "/" and "/profile/view". Rejects "", "profile/view", "//host", "/\host", "/a b" and
    // any path holding a control character or DEL.
    const auto plain = [](const std::string &path) {
        return path.size() >= 1 && path[0] == '/' && (path.size() == 1 || path[1] != '/')
            && std::none_of(path.begin(), path.end(),
                [](unsigned char c) { return c <= 0x20 || c == 0x7f || c == '\\'; });
    };
    return next && plain(*next) ? *next : defaultReturnPath;
}

// Writes two lowercase digits per byte, so 0xA7 becomes "a7". 16 bytes become 32 characters, the
// length signInPage checks before reusing a cookie.
std::string hex(const std::string &bytes)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    for (const unsigned char byte : bytes) {
        text += digits[byte >> 4];
        text += digits[byte & 0x0f];
    }
    return text;
}

} // namespace

// matches is only handed on to m_pages, and isTestSite only changes the labels in render.
MemberSite::MemberSite(const ServerConfig &config, const Crypto &crypto, MemberStore &members,
    MatchStore &matches, SessionStore &sessions, SignInGuard &signInGuard, bool isTestSite)
    : m_config(config)
    , m_crypto(crypto)
    , m_members(members)
    , m_sessions(sessions)
    , m_signInGuard(signInGuard)
    , m_pages(members, matches, sessions)
    , m_isTestSite(isTestSite)
{
}

// Bodies are capped at 64 KiB. The catch-all GET is registered last, after the two app routes and
// the form post.
void MemberSite::registerOn(HttpRouter &router)
{
    router.setMaxBodyBytes(64 * 1024);
    router.get("/appapi/app_login/?",
        [this](const HttpRequest &request, HttpResponse &response) { appLogin(request, response); });
    router.post("/appapi/eval_login/?",
        [this](const HttpRequest &request, HttpResponse &response) { evalLogin(request, response); });
    router.post("/account/login",
        [this](const HttpRequest &request, HttpResponse &response) { formLogin(request, response); });
    router.get(
        ".*", [this](const HttpRequest &request, HttpResponse &response) { showPage(request, response); });
}

// Compares the request's basic credentials with the configured app interface user and password.
bool MemberSite::hasAppCredentials(const HttpRequest &request) const
{
    return RequestAuth::hasBasicCredentials(request, m_config.appApiUser(), m_config.appApiPassword());
}

void MemberSite::appLogin(const HttpRequest &request, HttpResponse &response)
{
    if (!hasAppCredentials(request)) {
        render(response, "Ingen tilgang – Vakonett", "Ingen tilgang",
            "<p>Denne adressen er bare for Vakonett-appen.</p>", 401);
        // The challenge is added to the 401 page so the client can retry with credentials.
        RequestAuth::challenge(response, realm);
        return;
    }
    const auto query = RequestParams::fromQuery(request.target);
    const auto token = query ? query->value("token") : std::nullopt;
    // The query's "token" is mapped to a member through the session store's site tokens. A missing
    // query, a missing token and an unknown token all end at 403.
    const auto memberId = token ? m_sessions.memberOfSiteToken(*token) : std::nullopt;
    if (!memberId) {
        render(response, "Innlogging mislyktes – Vakonett", "Innlogging mislyktes",
            "<p>Innloggingen er utløpt eller ugyldig. Logg inn på nytt i appen.</p>", 403);
        return;
    }
    // The session starts even when the member record is then not found; the title then falls back
    // to the site name.
    startSession(response, *memberId);
    const auto member = m_members.find(*memberId);
    render(response, "Innlogget – " + (member ? member->username : std::string("Vakonett")),
        "Du er logget inn", "<p>Velkommen tilbake!</p>");
}

// Without app credentials, the answer is 401. It is 400 INVALID_TOKEN when the token is missing,
// fails to unseal under "uid", is not a valid id, names no member, or names a suspended one.
// Otherwise it is SUCCESS, with the member's e-mail sealed under "email".
void MemberSite::evalLogin(const HttpRequest &request, HttpResponse &response)
{
    if (!hasAppCredentials(request)) {
        HttpReply::json(response, { { "message", "UNAUTHORIZED" }, { "data", "" } }, 401);
        RequestAuth::challenge(response, realm);
        return;
    }
    const auto form = RequestParams::fromForm(request.body);
    const auto token = form ? form->value("token") : std::nullopt;
    const auto plainId = token ? m_crypto.unseal("uid", *token) : std::nullopt;
    const auto memberId = plainId ? InputRules::id(*plainId) : std::nullopt;
    const auto member = memberId ? m_members.find(*memberId) : std::nullopt;
    // A sealed id never expires: one taken before a suspension must stop working with it.
    if (!member || member->suspended) {
        HttpReply::json(response, { { "message", "INVALID_TOKEN" }, { "data", "" } }, 400);
        return;
    }
    HttpReply::json(
        response, { { "message", "SUCCESS" }, { "data", m_crypto.seal("email", member->email) } });
}

void MemberSite::formLogin(const HttpRequest &request, HttpResponse &response)
{
    const auto form = RequestParams::fromForm(request.body);
    const auto next = safeReturnPath(form ? form->value("next") : std::nullopt);
    // Another site's page cannot post this form for a visitor: it can neither read the token nor set the
    // cookie the token is sealed for. Nothing is checked or counted without them.
    if (!hasFormToken(request, form ? form->value(formTokenField) : std::nullopt)) {
        signInPage(request, response, next, "Skjemaet var utløpt. Prøv å logge inn på nytt.", 403);
        return;
    }
    // form is non-null here: hasFormToken fails without a token, and the token can only come from
    // form.
    const auto email = form->value("email");
    const auto password = form->value("password");
    // A missing e-mail or password never reaches the guard. It gets a default Result, which then
    // goes through the same checks below.
    const auto result = email && password
        ? m_signInGuard.signIn(*email, *password, ClientAddress::of(request, m_config.trustedProxy()))
        : SignInGuard::Result {};
    // Limited gets 429 with Retry-After set to the guard's window; Busy below gets 503 with
    // Retry-After of 5 seconds.
    if (result.outcome == SignInGuard::Outcome::Limited) {
        signInPage(
            request, response, next, "For mange mislykkede innlogginger. Prøv igjen om en stund.", 429);
        response.setHeader("Retry-After", std::to_string(m_signInGuard.limits().windowSeconds));
        return;
    }
    if (result.outcome == SignInGuard::Outcome::Busy) {
        signInPage(request, response, next, "For mange innlogginger akkurat nå. Prøv igjen om litt.", 503);
        response.setHeader("Retry-After", "5");
        return;
    }
    if (!result.member) {
        signInPage(request, response, next, "Feil e-postadresse eller passord.", 403);
        return;
    }
    // On success, the session cookie is set, then a 303 makes the browser follow with a GET to
    // next, already cleaned by safeReturnPath.
    startSession(response, result.member->id);
    response.setRedirect(next, 303);
}

void MemberSite::signInPage(const HttpRequest &request, HttpResponse &response, const std::string &next,
    const std::string &error, int status)
{
    // The form's cookie stays as it is while it lasts, so that forms open side by side all work.
    auto cookie = RequestAuth::cookie(request, formCookie);
    // A cookie of any other length, or none at all, is replaced by 16 fresh random bytes in hex.
    // Its Path limits it to the login post.
    if (!cookie || cookie->size() != 32) {
        cookie = hex(Crypto::randomBytes(16));
        response.setHeader("Set-Cookie",
            std::string(formCookie) + "=" + *cookie + "; Path=/account/login; HttpOnly; SameSite=Strict");
    }
    // The form's token is the cookie sealed under formTokenPurpose; hasFormToken later unseals it
    // and compares.
    render(response, signedOutTitle, "Logg inn",
        MemberPages::signInForm(next, m_crypto.seal(formTokenPurpose, *cookie), error), status);
}

bool MemberSite::hasFormToken(const HttpRequest &request, const std::optional<std::string> &token) const
{
    const auto cookie = RequestAuth::cookie(request, formCookie);
    const auto sealedFor = token ? m_crypto.unseal(formTokenPurpose, *token) : std::nullopt;
    // True only when the cookie is present, the token unseals under the same purpose, and the two
    // are equal. The comparison takes constant time.
    return cookie && sealedFor && Crypto::equalInConstantTime(*cookie, *sealedFor);
}

void MemberSite::showPage(const HttpRequest &request, HttpResponse &response)
{
    // The checks run in order: unknown path gives 404, then a page needing a session without one
    // gives the sign-in form, then the public view, then the signed-in view.
    const auto member = sessionMember(request);
    const auto page = m_pages.page(request.path, member);
    // Counted by page, not by path: paths carry ids, and anyone can make up any number of them.
    response.countAs = std::string(page ? std::string_view(page->name) : HttpResponse::notFound);
    if (!page) {
        render(response, "Fant ikke siden – Vakonett", "Fant ikke siden", "<p>Siden finnes ikke.</p>", 404);
        return;
    }
    if (page->needsSession && !member) {
        // next is the raw request path here. It goes into the form escaped and is cleaned by
        // safeReturnPath when the form comes back.
        signInPage(request, response, request.path, {});
        return;
    }
    if (!member) {
        // A public page seen signed out gets the site name in its title instead of a username.
        render(response, page->name + " – Vakonett", page->name, page->body);
        return;
    }
    render(response, page->name + " – " + member->username, page->name,
        "<p class=\"muted\">Innlogget som <strong>" + HtmlPage::escape(member->username) + "</strong></p>"
            + page->body);
}

// Follows the chain from cookie to session to member; any missing link gives nullopt.
std::optional<Member> MemberSite::sessionMember(const HttpRequest &request)
{
    const auto cookie = RequestAuth::cookie(request, sessionCookie);
    const auto memberId = cookie ? m_sessions.memberOfSession(*cookie) : std::nullopt;
    return memberId ? m_members.find(*memberId) : std::nullopt;
}

void MemberSite::startSession(HttpResponse &response, std::int64_t memberId)
{
    // Max-Age 1209600 seconds is 14 days. Path=/ lets every page see the session, unlike the form
    // cookie, which is limited to the login post.
    response.setHeader("Set-Cookie",
        std::string(sessionCookie) + "=" + m_sessions.openSession(memberId)
            + "; Path=/; HttpOnly; SameSite=Lax; Max-Age=1209600");
}

void MemberSite::render(HttpResponse &response, const std::string &title, const std::string &heading,
    const std::string &body, int status)
{
    // A test site gets its own site label and a TEST marker; the accent colour is the same either
    // way.
    HttpReply::html(response,
        HtmlPage::render({ title, m_isTestSite ? "Vakonett TEST" : "Vakonett", heading, body, "#1797BA",
            m_isTestSite ? "TEST" : "" }),
        status);
}

} // namespace vk::server
