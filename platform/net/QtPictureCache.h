// The product's picture cache: QNetworkDiskCache in the app's cache directory, requests through the HttpClient.
#pragma once

#include "platform/net/PictureCache.h"

#include <QNetworkDiskCache>
#include <QString>

namespace vk {

class HttpClient;
class RunLoop;
struct HttpResponse;

class QtPictureCache final : public PictureCache {
public:
    static constexpr double defaultLifetime = 86400;

    // `lifetime` is how long, in seconds, a copy stays fresh after the server last sent or confirmed it.
    QtPictureCache(HttpClient &client, RunLoop &loop, const QString &cacheDirectory,
                   double lifetime = defaultLifetime);

    void fetch(const QUrl &url, PictureHandler done) override;
    void download(const QUrl &url, DataHandler done) override;

    [[nodiscard]] double lifetime() const { return m_lifetime; }
    void setLifetime(double seconds) { m_lifetime = seconds; }

private:
    void store(const QUrl &url, const HttpResponse &response);
    void renew(const QUrl &url);
    [[nodiscard]] std::optional<QImage> cachedPicture(const QUrl &url, bool onlyIfFresh);
    void startDownload(const QUrl &url, DataHandler done);

    HttpClient &m_client;
    RunLoop &m_loop;
    QNetworkDiskCache m_cache;
    double m_lifetime = defaultLifetime;
};

} // namespace vk
