// One cookie store for QNetworkAccessManager and every WebEngine view: the jar and the profile mirror each
// other.
#pragma once

#include "platform/net/CookieStore.h"

#include <QNetworkCookieJar>
#include <QPointer>
#include <memory>

class QWebEngineCookieStore;
class QWebEngineProfile;

namespace vk {

class SharedCookieStore final : public CookieStore
{
public:
    // `profile` is the web views' profile (the default one in the app); without one only the jar is kept.
    // The profile must outlive the store.
    explicit SharedCookieStore(QWebEngineProfile *profile = nullptr);
    ~SharedCookieStore() override;

    // The jar to give the HTTP client; owned by this store.
    [[nodiscard]] QNetworkCookieJar *jar() const;

    [[nodiscard]] QList<QNetworkCookie> cookiesFor(const QUrl &url) const override;
    void setCookie(const QNetworkCookie &cookie, const QUrl &origin) override;
    void deleteAll() override;

private:
    class Jar;

    void connectProfile();

    std::unique_ptr<Jar> m_jar;
    QPointer<QWebEngineCookieStore> m_webStore;
};

} // namespace vk
