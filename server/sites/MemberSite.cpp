// The member site: its app interface (token sign-in, e-mail lookup) behind basic auth, sessions and pages.
#include "server/sites/MemberSite.h"

#include "server/ServerConfig.h"
#include "server/common/Crypto.h"
#include "server/http/HtmlPage.h"
#include "server/http/HttpReply.h"
#include "server/http/InputRules.h"
#include "server/http/RequestAuth.h"
#include "server/http/RequestParams.h"
#include "server/match/SignInGuard.h"
#include "server/store/MemberStore.h"
#include "server/store/SessionStore.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

namespace vk::server {

namespace {

constexpr const char *realm = "Vakonett app";
constexpr const char *signedOutTitle = "Logg inn – Vakonett";

// Only a path on this site, so the sign-in form cannot send anyone elsewhere.
std::string safeReturnPath(const std::optional<std::string> &next)
{
    if (!next || next->empty() || next->front() != '/' || next->rfind("//", 0) == 0
        || next->find_first_of("\\\r\n") != std::string::npos)
        return "/profile/view";
    return *next;
}

} // namespace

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

void MemberSite::registerOn(httplib::Server &server)
{
    server.set_payload_max_length(64 * 1024);
    server.Get("/appapi/app_login/?", [this](const httplib::Request &request, httplib::Response &response) {
        appLogin(request, response);
    });
    server.Post("/appapi/eval_login/?", [this](const httplib::Request &request, httplib::Response &response) {
        evalLogin(request, response);
    });
    server.Post("/account/login", [this](const httplib::Request &request, httplib::Response &response) {
        formLogin(request, response);
    });
    server.Get(".*", [this](const httplib::Request &request, httplib::Response &response) {
        showPage(request, response);
    });
}

bool MemberSite::hasAppCredentials(const httplib::Request &request) const
{
    return RequestAuth::hasBasicCredentials(request, m_config.appApiUser(), m_config.appApiPassword());
}

void MemberSite::appLogin(const httplib::Request &request, httplib::Response &response)
{
    if (!hasAppCredentials(request)) {
        render(response, "Ingen tilgang – Vakonett", "Ingen tilgang",
            "<p>Denne adressen er bare for Vakonett-appen.</p>", 401);
        RequestAuth::challenge(response, realm);
        return;
    }
    const auto query = RequestParams::fromQuery(request.target);
    const auto token = query ? query->value("token") : std::nullopt;
    const auto memberId = token ? m_sessions.memberOfSiteToken(*token) : std::nullopt;
    if (!memberId) {
        render(response, "Innlogging mislyktes – Vakonett", "Innlogging mislyktes",
            "<p>Innloggingen er utløpt eller ugyldig. Logg inn på nytt i appen.</p>", 403);
        return;
    }
    startSession(response, *memberId);
    const auto member = m_members.find(*memberId);
    render(response, "Innlogget – " + (member ? member->username : std::string("Vakonett")),
        "Du er logget inn", "<p>Velkommen tilbake!</p>");
}

void MemberSite::evalLogin(const httplib::Request &request, httplib::Response &response)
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
    if (!member) {
        HttpReply::json(response, { { "message", "INVALID_TOKEN" }, { "data", "" } }, 400);
        return;
    }
    HttpReply::json(
        response, { { "message", "SUCCESS" }, { "data", m_crypto.seal("email", member->email) } });
}

void MemberSite::formLogin(const httplib::Request &request, httplib::Response &response)
{
    const auto form = RequestParams::fromForm(request.body);
    const auto next = safeReturnPath(form ? form->value("next") : std::nullopt);
    const auto email = form ? form->value("email") : std::nullopt;
    const auto password = form ? form->value("password") : std::nullopt;
    const auto result = email && password ? m_signInGuard.signIn(*email, *password, request.remote_addr)
                                          : SignInGuard::Result {};
    if (result.outcome == SignInGuard::Outcome::Limited) {
        render(response, signedOutTitle, "Logg inn",
            MemberPages::signInForm(next, "For mange mislykkede innlogginger. Prøv igjen om en stund."), 429);
        response.set_header("Retry-After", std::to_string(m_signInGuard.limits().windowSeconds));
        return;
    }
    if (result.outcome == SignInGuard::Outcome::Busy) {
        render(response, signedOutTitle, "Logg inn",
            MemberPages::signInForm(next, "For mange innlogginger akkurat nå. Prøv igjen om litt."), 503);
        response.set_header("Retry-After", "5");
        return;
    }
    if (!result.member) {
        render(response, signedOutTitle, "Logg inn",
            MemberPages::signInForm(next, "Feil e-postadresse eller passord."), 403);
        return;
    }
    startSession(response, result.member->id);
    response.set_redirect(next, 303);
}

void MemberSite::showPage(const httplib::Request &request, httplib::Response &response)
{
    const auto member = sessionMember(request);
    const auto page = m_pages.page(request.path, member);
    if (!page) {
        render(response, "Fant ikke siden – Vakonett", "Fant ikke siden", "<p>Siden finnes ikke.</p>", 404);
        return;
    }
    if (page->needsSession && !member) {
        render(response, signedOutTitle, "Logg inn", MemberPages::signInForm(request.path, {}));
        return;
    }
    if (!member) {
        render(response, page->name + " – Vakonett", page->name, page->body);
        return;
    }
    render(response, page->name + " – " + member->username, page->name,
        "<p class=\"muted\">Innlogget som <strong>" + HtmlPage::escape(member->username) + "</strong></p>"
            + page->body);
}

std::optional<Member> MemberSite::sessionMember(const httplib::Request &request)
{
    const auto cookie = RequestAuth::cookie(request, sessionCookie);
    const auto memberId = cookie ? m_sessions.memberOfSession(*cookie) : std::nullopt;
    return memberId ? m_members.find(*memberId) : std::nullopt;
}

void MemberSite::startSession(httplib::Response &response, std::int64_t memberId)
{
    response.set_header("Set-Cookie",
        std::string(sessionCookie) + "=" + m_sessions.openSession(memberId)
            + "; Path=/; HttpOnly; SameSite=Lax; Max-Age=1209600");
}

void MemberSite::render(httplib::Response &response, const std::string &title, const std::string &heading,
    const std::string &body, int status)
{
    HttpReply::html(response,
        HtmlPage::render({ title, m_isTestSite ? "Vakonett TEST" : "Vakonett", heading, body, "#1797BA",
            m_isTestSite ? "TEST" : "" }),
        status);
}

} // namespace vk::server
