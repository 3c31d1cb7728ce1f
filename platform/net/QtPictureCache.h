// The product's picture cache: QNetworkDiskCache in the app's cache directory, requests through the
// HttpClient.
#pragma once

#include "platform/net/PictureCache.h"

#include <QNetworkDiskCache>
#include <QString>
#include <memory>

namespace vk {

class HttpClient;
class RunLoop;
struct HttpResponse;

class QtPictureCache final : public PictureCache
{
public:
    static constexpr double defaultLifetime = 86400;

    // `lifetime` is how long, in seconds, a copy stays fresh after the server last sent or confirmed it.
    QtPictureCache(
        HttpClient &client, RunLoop &loop, const QString &cacheDirectory, double lifetime = defaultLifetime);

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
    // Answers that arrive after the cache is gone are dropped.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace vk
