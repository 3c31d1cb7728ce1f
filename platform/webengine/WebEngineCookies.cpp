// The profile's cookie changes reported to the shared store, and the store's passed on to the profile.
#include "platform/webengine/WebEngineCookies.h"

#include <QWebEngineCookieStore>

namespace vk {

// A null store turns every method into a no-op. QPointer also becomes null if the profile deletes
// its store first, so the checks below cover both cases.
WebEngineCookies::WebEngineCookies(QWebEngineCookieStore *store)
    : m_store(store)
{
    if (!m_store)
        return;
    // Using m_context as the connection context ties both connections to this object's lifetime:
    // once it is destroyed, the lambdas are no longer called.
    QObject::connect(
        m_store, &QWebEngineCookieStore::cookieAdded, &m_context, [this](const QNetworkCookie &c) {
            // The callback is read each time the signal fires, so a callback set after
            // construction still receives later changes; an unset one is skipped.
            if (onAdded)
                onAdded(c);
        });
    QObject::connect(
        m_store, &QWebEngineCookieStore::cookieRemoved, &m_context, [this](const QNetworkCookie &c) {
            if (onRemoved)
                onRemoved(c);
        });
}

void WebEngineCookies::setCookie(const QNetworkCookie &cookie, const QUrl &origin)
{
    if (m_store)
        m_store->setCookie(cookie, origin);
}

void WebEngineCookies::deleteCookie(const QNetworkCookie &cookie, const QUrl &origin)
{
    if (m_store)
        m_store->deleteCookie(cookie, origin);
}

void WebEngineCookies::deleteAllCookies()
{
    if (m_store)
        m_store->deleteAllCookies();
}

void WebEngineCookies::loadAllCookies()
{
    if (m_store)
        m_store->loadAllCookies();
}

} // namespace vk
