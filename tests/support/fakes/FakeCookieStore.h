// Test CookieStore: cookies by host and path, with a count of delete-all calls.
#pragma once

#include "platform/net/CookieStore.h"

namespace vk {

class FakeCookieStore final : public CookieStore
{
public:
    [[nodiscard]] QList<QNetworkCookie> cookiesFor(const QUrl &url) const override
    {
        QList<QNetworkCookie> matching;
        for (const QNetworkCookie &cookie : m_cookies) {
            QString domain = cookie.domain();
            const bool hostOnly = !domain.startsWith(QLatin1Char('.'));
            if (!hostOnly)
                domain.remove(0, 1);
            const QString host = url.host();
            const bool domainMatches
                = host == domain || (!hostOnly && host.endsWith(QLatin1Char('.') + domain));
            const QString path = url.path().isEmpty() ? QStringLiteral("/") : url.path();
            if (domainMatches
                && path.startsWith(cookie.path().isEmpty() ? QStringLiteral("/") : cookie.path()))
                matching << cookie;
        }
        return matching;
    }
    void setCookie(const QNetworkCookie &cookie, const QUrl &origin) override
    {
        QNetworkCookie stored = cookie;
        stored.normalize(origin);
        m_cookies.removeIf([&](const QNetworkCookie &c) { return c.hasSameIdentifier(stored); });
        m_cookies << stored;
    }
    void deleteAll() override
    {
        m_cookies.clear();
        ++m_deleteAllCount;
    }

    [[nodiscard]] const QList<QNetworkCookie> &all() const { return m_cookies; }
    [[nodiscard]] int deleteAllCount() const { return m_deleteAllCount; }

private:
    QList<QNetworkCookie> m_cookies;
    int m_deleteAllCount = 0;
};

} // namespace vk
