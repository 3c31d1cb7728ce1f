// The one cookie store the app's HTTP requests and web views share.
#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkCookie>
#include <QUrl>

namespace vk {

class CookieStore
{
public:
    virtual ~CookieStore() = default;

    // The cookies a request to `url` would carry.
    [[nodiscard]] virtual QList<QNetworkCookie> cookiesFor(const QUrl &url) const = 0;
    // The same as one Cookie header value, "name=value; name2=value2", empty when there are none.
    [[nodiscard]] virtual QByteArray cookieHeaderFor(const QUrl &url) const;
    // Stores a cookie as if `origin` had set it.
    virtual void setCookie(const QNetworkCookie &cookie, const QUrl &origin) = 0;
    virtual void deleteAll() = 0;
};

} // namespace vk
