// The Cookie header built from a store's cookies.
#include "platform/net/CookieStore.h"

namespace vk {

QByteArray CookieStore::cookieHeaderFor(const QUrl &url) const
{
    QByteArray header;
    for (const QNetworkCookie &cookie : cookiesFor(url)) {
        if (!header.isEmpty())
            header += "; ";
        header += cookie.name() + '=' + cookie.value();
    }
    return header;
}

} // namespace vk
