// One cookie store for QNetworkAccessManager and every WebEngine view: the jar and the profile mirror each
// other once the web engine has started; until then the jar alone holds them.
#pragma once

#include "platform/net/CookieStore.h"

#include <QNetworkCookieJar>
#include <memory>

namespace vk {

class WebCookieMirror;

class SharedCookieStore final : public CookieStore
{
public:
    SharedCookieStore();
    ~SharedCookieStore() override;

    // The web views' profile (the default one in the app) joins when the web engine starts: it gets every
    // cookie the jar holds (and loses what it held when the store was emptied before), then the two mirror
    // each other.
    void attachWeb(std::unique_ptr<WebCookieMirror> web);

    // The jar to give the HTTP client; owned by this store.
    [[nodiscard]] QNetworkCookieJar *jar() const;

    [[nodiscard]] QList<QNetworkCookie> cookiesFor(const QUrl &url) const override;
    void setCookie(const QNetworkCookie &cookie, const QUrl &origin) override;
    void deleteAll() override;

private:
    class Jar;

    std::unique_ptr<Jar> m_jar;
    std::unique_ptr<WebCookieMirror> m_web;
    bool m_emptiedBeforeWeb = false;
};

} // namespace vk
