// Site token and web sign-in.
#include "app/account/SiteToken.h"

#include "app/model/Persistence.h"
#include "app/model/PreferenceKeys.h"
#include "app/model/Session.h"
#include "app/service/FieldLimits.h"
#include "app/service/MatchService.h"
#include "app/service/PercentEncoding.h"
#include "app/service/Settings.h"
#include "app/shell/SiteBrowser.h"
#include "platform/Platform.h"
#include "platform/core/Redact.h"
#include "platform/net/CookieStore.h"
#include "platform/storage/Keychain.h"
#include "platform/storage/Preferences.h"
#include "platform/ui/WebView.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcToken, "vk.token")

namespace vk {

SiteToken::SiteToken(Platform &platform, const Settings &settings, Session &session, Persistence &persistence,
    MatchService &service, SiteBrowser &browser)
    : m_platform(platform)
    , m_settings(settings)
    , m_session(session)
    , m_persistence(persistence)
    , m_service(service)
    , m_browser(browser)
{
    // The stored sign-in, not the session's copy of it: at start-up an answer can arrive (while the keychain
    // is read) before the session is restored.
    m_service.setSessionRenewal(
        [this] { return m_platform.preferences.boolValue(keys::isLoggedIn) ? credentials() : std::nullopt; });
}

std::optional<QList<EndpointArg>> SiteToken::credentials() const
{
    const QString email = m_platform.preferences.textValue(keys::username).value_or(QString());
    const QString password = m_platform.keychain.password(keys::password).value_or(QString());
    if (email.isEmpty() || password.isEmpty())
        return std::nullopt;
    return QList<EndpointArg> { email, password };
}

void SiteToken::createLoginWebView()
{
    m_loginWebView = m_browser.makeWebView(QRectF(0, 70, 320, 480), QStringLiteral("loginWebView"));
}

void SiteToken::updateToken()
{
    m_session.hasBeenInBackground = false;
    const auto signIn = credentials();
    if (!signIn) {
        qCInfo(lcToken) << "no site token requested: the e-mail or the password is not stored";
        return;
    }
    m_service.send(
        Endpoint::GetToken, *signIn, [this](const HttpResponse &r) { tokenSuccess(r); },
        [this](const HttpError &e) { tokenFailed(e); });
}

void SiteToken::tokenSuccess(const HttpResponse &response)
{
    if (response.status < 200 || response.status > 299) {
        qCWarning(lcToken) << "site token request answered with status" << response.status
                           << "; no token kept";
        return;
    }
    const QString token = response.text();
    if (token.size() > limits::maxLength(QLatin1String("myToken"))) {
        qCWarning(lcToken) << "site token answer of" << token.size() << "characters is no token; not kept";
        return;
    }
    Preferences &prefs = m_platform.preferences;
    keepToken(token);
    prefs.setDate(keys::updateDate, m_platform.currentTime());
    prefs.flush();
    m_persistence.setBool(keys::hasBeenInBackground, false);
    // A token request that brings back no token must not ask again and again.
    appLogin(false);
}

QString SiteToken::storedToken() const
{
    return m_platform.keychain.password(keys::myToken).value_or(QString());
}

void SiteToken::keepToken(const QString &token)
{
    if (token.isNull())
        return forgetToken();
    if (!m_platform.keychain.setPassword(keys::myToken, token))
        qCWarning(lcToken) << "the site token could not be stored in the keychain";
}

void SiteToken::forgetToken()
{
    if (!m_platform.keychain.remove(keys::myToken))
        qCWarning(lcToken) << "the site token could not be removed from the keychain";
}

void SiteToken::moveTokenToKeychain()
{
    Preferences &prefs = m_platform.preferences;
    if (!prefs.contains(keys::myToken))
        return;
    const QString token = prefs.textValue(keys::myToken).value_or(QString());
    if (!token.isEmpty() && !m_platform.keychain.setPassword(keys::myToken, token)) {
        qCWarning(lcToken) << "the site token stays in the preferences: the keychain did not take it";
        return;
    }
    prefs.remove(keys::myToken);
    prefs.flush();
    qCInfo(lcToken) << "the site token moved from the preferences to the keychain";
}

void SiteToken::tokenFailed(const HttpError &error)
{
    qCInfo(lcToken) << "site token request failed:" << error.message;
}

void SiteToken::gotoAppLogin()
{
    appLogin(true);
}

QString SiteToken::appInterfaceAddress(const QString &path) const
{
    const Settings &settings = m_settings;
    QString host = m_session.baseURL;
    if (host.startsWith(QLatin1String("http://")))
        host = host.mid(7);
    return QStringLiteral("http://") + settings.appApiUser + QLatin1Char(':') + settings.appApiPassword
        + QLatin1Char('@') + host + path;
}

void SiteToken::appLogin(bool mayFetchToken)
{
    Session &s = m_session;
    Preferences &prefs = m_platform.preferences;
    if (s.isLoggedIn)
        siteSignInStarted();
    if (!prefs.contains(keys::updateDate)) {
        prefs.setDate(keys::updateDate, m_platform.currentTime());
        prefs.flush();
    }
    s.myToken = storedToken();
    if (s.myToken.isEmpty()) {
        if (mayFetchToken)
            updateToken();
        else
            qCInfo(lcToken) << "no site token to sign in with";
        return;
    }
    s.baseURL = m_settings.memberSiteLiveBase;
    const QString address = appInterfaceAddress(
        QStringLiteral("/appapi/app_login/?token=") + PercentEncoding::encodeLatin1(s.myToken));
    WebRequest request { QUrl::fromEncoded(address.toLatin1()), {} };
    const QByteArray cookies = m_platform.cookies.cookieHeaderFor(QUrl(s.baseURL));
    if (!cookies.isEmpty())
        request.headers.append({ QByteArrayLiteral("Cookie"), cookies });
    qCInfo(lcToken).noquote() << "web sign-in at" << redactUrl(request.url);
    if (m_loginWebView)
        m_loginWebView->loadRequest(request);
}

} // namespace vk
