// The site token and the hidden web sign-in that leaves the member site's session cookies.
#pragma once

#include "app/service/Endpoint.h"
#include "platform/core/Signal.h"
#include "platform/net/HttpError.h"
#include "platform/net/HttpResponse.h"
#include "platform/ui/Geometry.h"

#include <optional>

namespace vk {

class MatchService;
class Persistence;
class SiteBrowser;
class WebView;
struct Platform;
struct Session;
struct Settings;

class SiteToken final
{
public:
    // Also gives the match service the member's credentials for renewing its session.
    SiteToken(Platform &platform, const Settings &settings, Session &session, Persistence &persistence,
        MatchService &service, SiteBrowser &browser);

    // The web sign-in starts for a signed-in member: their e-mail address is checked beside it.
    Signal<> siteSignInStarted;

    void createLoginWebView();

    // Asks the match service for a fresh token, synchronously.
    void updateToken();
    // Signs the member in on the member site in the hidden web view.
    void gotoAppLogin();

    // The app-interface address on the member site with the app's basic-auth credential in it.
    [[nodiscard]] QString appInterfaceAddress(const QString &path) const;

    // The token is kept in the keychain beside the password, never in the preferences file.
    [[nodiscard]] QString storedToken() const;
    // Keeps the token; a null one removes it.
    void keepToken(const QString &token);
    void forgetToken();
    // A token that an earlier version kept in the preferences file moves to the keychain and leaves the
    // file; when the keychain refuses it, it stays in the file until a later start.
    void moveTokenToKeychain();

private:
    // Completions of its own requests, loads and timers.
    void tokenSuccess(const HttpResponse &response);
    void tokenFailed(const HttpError &error);

    void appLogin(bool mayFetchToken);
    // The stored e-mail address and password of the signed-in member, none while nobody is signed in.
    [[nodiscard]] std::optional<QList<EndpointArg>> credentials() const;

    Platform &m_platform;
    const Settings &m_settings;
    Session &m_session;
    Persistence &m_persistence;
    MatchService &m_service;
    SiteBrowser &m_browser;
    Ref<WebView> m_loginWebView;
};

} // namespace vk
