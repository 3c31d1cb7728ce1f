// Header fields for pending navigations.
#include "platform/webengine/WebRequestInterceptor.h"

#include <QWebEngineUrlRequestInfo>

namespace vk {

// Keeps at most one entry per page: the page's old entry is dropped first. Empty headers leave the
// page with no entry, so expecting nothing cancels an earlier expectation.
void WebRequestInterceptor::expect(const void *page, const QUrl &url, const Headers &headers)
{
    QMutexLocker lock(&m_mutex);
    std::erase_if(m_pending, [page](const Pending &p) { return p.page == page; });
    if (!headers.isEmpty())
        m_pending.push_back({ page, url, headers });
}

void WebRequestInterceptor::forget(const void *page)
{
    QMutexLocker lock(&m_mutex);
    std::erase_if(m_pending, [page](const Pending &p) { return p.page == page; });
}

bool WebRequestInterceptor::sameAddress(const QUrl &a, const QUrl &b, bool withQuery)
{
    const QUrl::FormattingOptions options = QUrl::RemoveFragment | QUrl::RemoveUserInfo
        | QUrl::StripTrailingSlash | QUrl::NormalizePathSegments
        | (withQuery ? QUrl::FormattingOptions() : QUrl::RemoveQuery);
    return a.adjusted(options).toString(QUrl::FullyDecoded)
        == b.adjusted(options).toString(QUrl::FullyDecoded);
}

// Only main-frame requests are shaped; subresources and subframes pass through untouched. An exact
// match with the query wins over a query-blind one, so that pages differing only in query keep
// their own headers.
void WebRequestInterceptor::interceptRequest(QWebEngineUrlRequestInfo &info)
{
    if (info.resourceType() != QWebEngineUrlRequestInfo::ResourceTypeMainFrame)
        return;
    QMutexLocker lock(&m_mutex);
    // WebEngine may re-encode the query, so an address that differs only there still matches.
    auto it = std::find_if(m_pending.begin(), m_pending.end(),
        [&](const Pending &p) { return sameAddress(p.url, info.requestUrl(), true); });
    if (it == m_pending.end()) {
        it = std::find_if(m_pending.begin(), m_pending.end(),
            [&](const Pending &p) { return sameAddress(p.url, info.requestUrl(), false); });
    }
    if (it == m_pending.end())
        return;
    for (const auto &[name, value] : it->headers)
        info.setHttpHeader(name, value);
    // Erasing makes the headers one-shot: a later reload of the same address goes out without
    // them.
    m_pending.erase(it);
}

} // namespace vk
