// Adds the extra header fields of a web view's load request (cookies, basic authorisation) to the main-frame
// request of that navigation, which WebEngine otherwise gives no way to shape.
#pragma once

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QPair>
#include <QUrl>
#include <QWebEngineUrlRequestInterceptor>
#include <vector>

namespace vk {

class WebRequestInterceptor final : public QWebEngineUrlRequestInterceptor
{
public:
    using Headers = QList<QPair<QByteArray, QByteArray>>;

    // The next main-frame request for `url` from this page carries `headers` (replacing what the page
    // expected before).
    void expect(const void *page, const QUrl &url, const Headers &headers);
    void forget(const void *page);
    void interceptRequest(QWebEngineUrlRequestInfo &info) override;

private:
    struct Pending
    {
        const void *page;
        QUrl url;
        Headers headers;
    };
    [[nodiscard]] static bool sameAddress(const QUrl &a, const QUrl &b, bool withQuery);

    QMutex m_mutex; // WebEngine has called interceptors off the main thread in some versions
    std::vector<Pending> m_pending;
};

} // namespace vk
