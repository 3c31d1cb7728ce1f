// Conditional picture requests over a persistent QNetworkDiskCache.
#include "platform/net/QtPictureCache.h"

#include "platform/core/Redact.h"
#include "platform/core/RunLoop.h"
#include "platform/net/HttpClient.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDateTime>
#include <QImageReader>
#include <QLoggingCategory>
#include <QThread>
#include <memory>

namespace vk {

namespace {
Q_LOGGING_CATEGORY(lcPictures, "vk.pictures")

std::optional<QImage> decodePicture(const QByteArray &bytes)
{
    // The image format is detected from the bytes; auto-transform applies the orientation stored
    // in the image. Empty or undecodable bytes give a null image and so nullopt.
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    return image;
}

QByteArray rawHeader(const QNetworkCacheMetaData &meta, const QByteArray &name)
{
    // Same search as HttpResponse::header, over the cached entry's saved headers.
    for (const auto &[key, value] : meta.rawHeaders()) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}
} // namespace

QtPictureCache::QtPictureCache(
    HttpClient &client, RunLoop &loop, const QString &cacheDirectory, double lifetime)
    : m_client(client)
    , m_loop(loop)
    , m_lifetime(lifetime)
{
    // The directory is set here, before any fetch uses the cache.
    m_cache.setCacheDirectory(cacheDirectory);
}

void QtPictureCache::fetch(const QUrl &url, PictureHandler done)
{
    // Invalid metadata means no cached entry, so no validators are sent and the GET is plain.
    const QNetworkCacheMetaData meta = m_cache.metaData(url);
    const QByteArray etag = meta.isValid() ? rawHeader(meta, "ETag") : QByteArray();
    const QByteArray lastModified = meta.isValid() ? rawHeader(meta, "Last-Modified") : QByteArray();

    // A copy the server cannot be asked about is used as it is while fresh.
    if (meta.isValid() && etag.isEmpty() && lastModified.isEmpty()) {
        // Only a fresh copy is used; an expired or undecodable one falls through to an
        // unconditional request. Posting makes done run after fetch returns, as on the network
        // path.
        if (auto cached = cachedPicture(url, true)) {
            m_loop.post([done = std::move(done), picture = std::move(*cached)] { done(picture); });
            return;
        }
    }

    HttpRequest request = HttpRequest::get(url);
    if (!etag.isEmpty())
        request.headers.append(qMakePair(QByteArray("If-None-Match"), etag));
    if (!lastModified.isEmpty())
        request.headers.append(qMakePair(QByteArray("If-Modified-Since"), lastModified));

    // Shared by both lambdas, of which only one runs.
    auto handler = std::make_shared<PictureHandler>(std::move(done));
    const auto alive = std::weak_ptr<bool>(m_alive);
    m_client.start(
        request,
        [this, alive, url, handler](const HttpResponse &response) {
            // Once the cache is destroyed, lock fails and the handler is never called, not even
            // with nullopt.
            if (!alive.lock())
                return;
            // 304: the expiry is extended and the cached copy is used whether fresh or not; a
            // vanished entry gives nullopt.
            if (response.status == 304) {
                renew(url);
                (*handler)(cachedPicture(url, false));
                return;
            }
            if (response.status >= 200 && response.status < 300) {
                // Only a decodable 2xx body is stored; any other answer falls back to a fresh
                // cached copy.
                if (auto picture = decodePicture(response.body)) {
                    store(url, response);
                    (*handler)(std::move(picture));
                    return;
                }
            }
            qCInfo(lcPictures).noquote()
                << "no picture in answer" << response.status << "for" << redactUrl(url);
            (*handler)(cachedPicture(url, true));
        },
        [this, alive, url, handler](const HttpError &) {
            // On failure a fresh cached copy stands in, else nullopt.
            if (alive.lock())
                (*handler)(cachedPicture(url, true));
        });
}

void QtPictureCache::download(const QUrl &url, DataHandler done)
{
    // Off the main thread, the start is posted to m_loop, so m_client is only used on the main
    // thread; a cache destroyed before then drops the request.
    if (QThread::currentThread() != QCoreApplication::instance()->thread()) {
        m_loop.post([this, alive = std::weak_ptr<bool>(m_alive), url, done = std::move(done)]() mutable {
            if (alive.lock())
                startDownload(url, std::move(done));
        });
        return;
    }
    startDownload(url, std::move(done));
}

void QtPictureCache::startDownload(const QUrl &url, DataHandler done)
{
    auto handler = std::make_shared<DataHandler>(std::move(done));
    m_client.start(
        HttpRequest::get(url),
        [handler](const HttpResponse &response) {
            // Any non-2xx status gives nullopt; the body is not decoded.
            if (response.status >= 200 && response.status < 300)
                (*handler)(response.body);
            else
                (*handler)(std::nullopt);
        },
        [handler](const HttpError &) { (*handler)(std::nullopt); });
}

void QtPictureCache::store(const QUrl &url, const HttpResponse &response)
{
    QNetworkCacheMetaData meta;
    meta.setUrl(url);
    meta.setSaveToDisk(true);
    QNetworkCacheMetaData::RawHeaderList headers;
    // Only these three headers are kept; missing or empty ones are left out.
    for (const QByteArray &name :
        { QByteArray("ETag"), QByteArray("Last-Modified"), QByteArray("Content-Type") }) {
        const QByteArray value = response.header(name);
        if (!value.isEmpty())
            headers.append(qMakePair(name, value));
    }
    meta.setRawHeaders(headers);
    // m_lifetime is in seconds; e.g. 3600 gives an expiry one hour from now.
    meta.setExpirationDate(QDateTime::currentDateTimeUtc().addMSecs(qint64(m_lifetime * 1000)));
    meta.setAttributes({ { QNetworkRequest::HttpStatusCodeAttribute, response.status } });
    QIODevice *device = m_cache.prepare(meta);
    // prepare returns null when the cache will not take the entry; nothing is stored then.
    if (!device) {
        qCInfo(lcPictures).noquote() << "cache refused" << redactUrl(url);
        return;
    }
    device->write(response.body);
    m_cache.insert(device);
}

void QtPictureCache::renew(const QUrl &url)
{
    QNetworkCacheMetaData meta = m_cache.metaData(url);
    // Without an entry there is nothing to renew; only the expiry changes.
    if (!meta.isValid())
        return;
    meta.setExpirationDate(QDateTime::currentDateTimeUtc().addMSecs(qint64(m_lifetime * 1000)));
    m_cache.updateMetaData(meta);
}

std::optional<QImage> QtPictureCache::cachedPicture(const QUrl &url, bool onlyIfFresh)
{
    const QNetworkCacheMetaData meta = m_cache.metaData(url);
    if (!meta.isValid())
        return std::nullopt;
    // An entry without an expiration date counts as fresh; one expires once its date is at or
    // before now.
    if (onlyIfFresh && meta.expirationDate().isValid()
        && meta.expirationDate() <= QDateTime::currentDateTimeUtc()) {
        qCDebug(lcPictures).noquote() << "cached copy expired" << redactUrl(url);
        return std::nullopt;
    }
    // The caller owns the device data() returns, so unique_ptr deletes it.
    const std::unique_ptr<QIODevice> data(m_cache.data(url));
    if (!data)
        return std::nullopt;
    return decodePicture(data->readAll());
}

} // namespace vk
