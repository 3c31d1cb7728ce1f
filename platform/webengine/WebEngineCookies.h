// A WebEngine profile's cookie store as the shared cookie store's web side.
#pragma once

#include "platform/net/WebCookieMirror.h"

#include <QObject>
#include <QPointer>

class QWebEngineCookieStore;

namespace vk {

class WebEngineCookies final : public WebCookieMirror
{
public:
    // The store belongs to its profile, which must outlive this.
    explicit WebEngineCookies(QWebEngineCookieStore *store);

    void setCookie(const QNetworkCookie &cookie, const QUrl &origin) override;
    void deleteCookie(const QNetworkCookie &cookie, const QUrl &origin) override;
    void deleteAllCookies() override;
    void loadAllCookies() override;

private:
    QPointer<QWebEngineCookieStore> m_store;
    QObject m_context; // the connections to the store end with this
};

} // namespace vk
