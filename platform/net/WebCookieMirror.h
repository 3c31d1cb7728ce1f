// The web profile's side of the shared cookie store: what the store passes on to it, and what it reports.
#pragma once

#include <QNetworkCookie>
#include <QUrl>
#include <functional>

namespace vk {

class WebCookieMirror
{
public:
    virtual ~WebCookieMirror() = default;

    virtual void setCookie(const QNetworkCookie &cookie, const QUrl &origin) = 0;
    virtual void deleteCookie(const QNetworkCookie &cookie, const QUrl &origin) = 0;
    virtual void deleteAllCookies() = 0;
    // The cookies the profile holds already come in through onAdded.
    virtual void loadAllCookies() = 0;

    // A page set or removed a cookie (the profile's own changes, and echoes of those passed on).
    std::function<void(const QNetworkCookie &)> onAdded;
    std::function<void(const QNetworkCookie &)> onRemoved;
};

} // namespace vk
