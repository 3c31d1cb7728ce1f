// The member site: its app interface (token sign-in, e-mail lookup) behind basic auth, sessions and pages.
#pragma once

#include "server/sites/MemberPages.h"

#include <optional>
#include <string>

namespace vk::server {

class HttpRouter;
struct HttpRequest;
struct HttpResponse;
class Crypto;
class MatchStore;
class MemberStore;
class ServerConfig;
class SessionStore;
class SignInGuard;

class MemberSite final
{
public:
    static constexpr const char *sessionCookie = "vakonett_session";
    // The sign-in form's token (a hidden field) is sealed for this cookie's value.
    static constexpr const char *formCookie = "vakonett_form";
    static constexpr const char *formTokenField = "form_token";

    // The test site is the same site with its pages marked "TEST".
    MemberSite(const ServerConfig &config, const Crypto &crypto, MemberStore &members, MatchStore &matches,
        SessionStore &sessions, SignInGuard &signInGuard, bool isTestSite);

    void registerOn(HttpRouter &router);

private:
    void appLogin(const HttpRequest &request, HttpResponse &response);
    void evalLogin(const HttpRequest &request, HttpResponse &response);
    void formLogin(const HttpRequest &request, HttpResponse &response);
    void showPage(const HttpRequest &request, HttpResponse &response);
    // The sign-in form with a token sealed for the visitor's form cookie, which is set when missing.
    void signInPage(const HttpRequest &request, HttpResponse &response, const std::string &next,
        const std::string &error, int status = 200);
    [[nodiscard]] bool hasFormToken(
        const HttpRequest &request, const std::optional<std::string> &token) const;
    [[nodiscard]] bool hasAppCredentials(const HttpRequest &request) const;
    [[nodiscard]] std::optional<Member> sessionMember(const HttpRequest &request);
    void startSession(HttpResponse &response, std::int64_t memberId);
    void render(HttpResponse &response, const std::string &title, const std::string &heading,
        const std::string &body, int status = 200);

    const ServerConfig &m_config;
    const Crypto &m_crypto;
    MemberStore &m_members;
    SessionStore &m_sessions;
    SignInGuard &m_signInGuard;
    MemberPages m_pages;
    bool m_isTestSite = false;
};

} // namespace vk::server
