// Mirrors the web profile's cookie store and the HTTP client's QNetworkCookieJar into each other.
#include "platform/net/SharedCookieStore.h"

#include "platform/net/WebCookieMirror.h"

#include <QDateTime>
#include <QLoggingCategory>

namespace vk {

namespace {
Q_LOGGING_CATEGORY(lcCookies, "vk.cookies")

QUrl originOf(const QNetworkCookie &cookie, const QUrl &fallback)
{
    if (fallback.isValid())
        return fallback;
    QString host = cookie.domain();
    if (host.startsWith(QLatin1Char('.')))
        host.remove(0, 1);
    QUrl origin;
    origin.setScheme(cookie.isSecure() ? QStringLiteral("https") : QStringLiteral("http"));
    origin.setHost(host);
    origin.setPath(cookie.path().isEmpty() ? QStringLiteral("/") : cookie.path());
    return origin;
}
} // namespace

// The HTTP side: every cookie a response sets (or removes) is passed on to the web profile.
class SharedCookieStore::Jar final : public QNetworkCookieJar
{
public:
    explicit Jar(SharedCookieStore &owner)
        : m_owner(owner)
    {
    }

    bool setCookiesFromUrl(const QList<QNetworkCookie> &cookies, const QUrl &url) override
    {
        const bool any = QNetworkCookieJar::setCookiesFromUrl(cookies, url);
        WebCookieMirror *web = m_owner.m_web.get();
        if (!web)
            return any;
        const QDateTime now = QDateTime::currentDateTimeUtc();
        for (QNetworkCookie cookie : cookies) {
            cookie.normalize(url);
            if (!validateCookie(cookie, url))
                continue;
            if (!cookie.isSessionCookie() && cookie.expirationDate() < now)
                web->deleteCookie(cookie, url);
            else
                web->setCookie(cookie, url);
        }
        return any;
    }

    // Mirror of the web side: stored without passing it back.
    void adopt(const QNetworkCookie &cookie) { QNetworkCookieJar::insertCookie(cookie); }
    // A web-side removal only removes our copy when it is still the same cookie: Chromium reports the
    // old value as removed when a response overwrites it, and that must not drop the new value.
    void forget(const QNetworkCookie &cookie)
    {
        for (const QNetworkCookie &mine : allCookies()) {
            if (mine.hasSameIdentifier(cookie) && mine.value() == cookie.value()) {
                QNetworkCookieJar::deleteCookie(mine);
                return;
            }
        }
    }
    void clear() { setAllCookies({}); }
    [[nodiscard]] QList<QNetworkCookie> everything() const { return allCookies(); }

private:
    SharedCookieStore &m_owner;
};

SharedCookieStore::SharedCookieStore()
    : m_jar(std::make_unique<Jar>(*this))
{
}

SharedCookieStore::~SharedCookieStore()
{
    if (m_web) {
        m_web->onAdded = nullptr;
        m_web->onRemoved = nullptr;
    }
}

void SharedCookieStore::attachWeb(std::unique_ptr<WebCookieMirror> web)
{
    if (!web)
        return;
    m_web = std::move(web);
    Jar *jar = m_jar.get();
    m_web->onAdded = [jar](const QNetworkCookie &cookie) { jar->adopt(cookie); };
    m_web->onRemoved = [jar](const QNetworkCookie &cookie) { jar->forget(cookie); };
    if (std::exchange(m_emptiedBeforeWeb, false))
        m_web->deleteAllCookies();
    // What the HTTP client was given before (a sign-in's session) is the pages' too.
    for (const QNetworkCookie &cookie : m_jar->everything())
        m_web->setCookie(cookie, originOf(cookie, QUrl()));
    // Cookies the profile already holds on disk come in through onAdded.
    m_web->loadAllCookies();
}

QNetworkCookieJar *SharedCookieStore::jar() const
{
    return m_jar.get();
}

QList<QNetworkCookie> SharedCookieStore::cookiesFor(const QUrl &url) const
{
    return m_jar->cookiesForUrl(url);
}

void SharedCookieStore::setCookie(const QNetworkCookie &cookie, const QUrl &origin)
{
    const QUrl url = originOf(cookie, origin);
    QNetworkCookie normalized = cookie;
    normalized.normalize(url);
    m_jar->adopt(normalized); // replaces a cookie of the same name, domain and path
    if (m_web)
        m_web->setCookie(normalized, url);
}

void SharedCookieStore::deleteAll()
{
    qCInfo(lcCookies) << "deleting all cookies";
    m_jar->clear();
    if (m_web)
        m_web->deleteAllCookies();
    else
        m_emptiedBeforeWeb = true;
}

} // namespace vk
