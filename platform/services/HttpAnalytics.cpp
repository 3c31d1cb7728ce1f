// Appends events to a JSON-lines file and posts them in batches to the collector.
#include "platform/services/HttpAnalytics.h"

#include "platform/core/Redact.h"
#include "platform/core/RunLoop.h"
#include "platform/net/HttpClient.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>

namespace vk {

namespace {
Q_LOGGING_CATEGORY(lcAnalytics, "vk.analytics")
const QString kSendTimer = QStringLiteral("vk.analytics.send");
// Events kept for a collector that stays away; older ones are dropped (they are still in the file).
constexpr int kMostUnsent = 1000;
} // namespace

HttpAnalytics::HttpAnalytics(HttpClient &http, RunLoop &loop, AnalyticsSettings settings)
    : m_http(http)
    , m_loop(loop)
    , m_settings(std::move(settings))
{
}

HttpAnalytics::~HttpAnalytics()
{
    // Expiring m_alive first makes pending timer and HTTP callbacks, which hold only weak copies,
    // return without touching this object.
    m_alive.reset();
    m_loop.cancelNamed(kSendTimer);
}

void HttpAnalytics::start(const QString &key)
{
    m_key = key;
    qCInfo(lcAnalytics) << "reporting started" << (m_settings.collectorUrl.isEmpty() ? "(file only)" : "");
    // Events tracked before start waited, because send() will not go without a key.
    if (!m_unsent.isEmpty())
        send();
}

void HttpAnalytics::track(const QString &eventName)
{
    const QJsonObject event { { QStringLiteral("time"),
                                  QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs) },
        { QStringLiteral("event"), eventName } };
    if (!m_settings.eventFile.isEmpty()) {
        // The file is opened, appended to and closed for each event, so each line is written out
        // before track returns.
        QDir().mkpath(QFileInfo(m_settings.eventFile).absolutePath());
        QFile file(m_settings.eventFile);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append)
            || file.write(QJsonDocument(event).toJson(QJsonDocument::Compact) + '\n') < 0)
            qCWarning(lcAnalytics).noquote() << "cannot write" << m_settings.eventFile;
    }
    qCDebug(lcAnalytics).noquote() << "event" << eventName;
    // Without a collector the file is the only record, and nothing is queued.
    if (m_settings.collectorUrl.isEmpty())
        return;
    m_unsent.append(event);
    // The oldest are dropped only when no batch is out. The batch sits at the front of m_unsent
    // and is later removed by count, so trimming under it would remove the wrong events. The queue
    // may grow past kMostUnsent meanwhile.
    while (m_unsent.size() > kMostUnsent && m_inFlight == 0)
        m_unsent.removeFirst();
    // Only events not yet on their way count. With batchSize 20 and nothing in flight, the 20th
    // queued event sends at once; fewer wait for the one named timer of batchSeconds.
    if (m_unsent.size() - m_inFlight >= m_settings.batchSize)
        send();
    else if (!m_loop.hasPending(kSendTimer))
        m_loop.afterNamed(kSendTimer, m_settings.batchSeconds, [this, alive = std::weak_ptr<bool>(m_alive)] {
            if (alive.lock())
                send();
        });
}

void HttpAnalytics::send()
{
    // Any pending timer is cancelled first, so it cannot start a second send of the same events.
    m_loop.cancelNamed(kSendTimer);
    if (m_key.isEmpty() || m_inFlight > 0 || m_unsent.isEmpty())
        return;
    // The whole queue goes as one batch; its size marks how many events at the front are in
    // flight.
    const QJsonArray batch = m_unsent;
    m_inFlight = int(batch.size());
    HttpRequest request = HttpRequest::withBody("POST", m_settings.collectorUrl,
        QJsonDocument(QJsonObject { { QStringLiteral("events"), batch } }).toJson(QJsonDocument::Compact),
        "application/json");
    request.headers.append(qMakePair(QByteArray("X-Analytics-Key"), m_key.toUtf8()));
    const auto alive = std::weak_ptr<bool>(m_alive);
    auto retryLater = [this] {
        // The batch stays at the front of the queue and goes again, with anything newer, when the
        // timer fires.
        m_inFlight = 0;
        if (!m_loop.hasPending(kSendTimer))
            m_loop.afterNamed(
                kSendTimer, m_settings.batchSeconds, [this, alive = std::weak_ptr<bool>(m_alive)] {
                    if (alive.lock())
                        send();
                });
    };
    m_http.start(
        request,
        [this, alive, retryLater](const HttpResponse &response) {
            if (!alive.lock())
                return;
            if (response.status >= 200 && response.status < 300) {
                // Events tracked while the request was out sit after the batch and stay. A full
                // batch of them is sent at once; a smaller rest waits for the timer.
                for (int i = 0; i < m_inFlight && !m_unsent.isEmpty(); ++i)
                    m_unsent.removeFirst();
                m_inFlight = 0;
                if (m_unsent.size() >= m_settings.batchSize)
                    send();
                else if (!m_unsent.isEmpty())
                    retryLater();
                return;
            }
            qCWarning(lcAnalytics).noquote()
                << "collector" << redactUrl(m_settings.collectorUrl) << "answered" << response.status;
            // 408 (request timeout) and 429 (too many requests) are retried like server errors.
            if (response.status >= 400 && response.status < 500 && response.status != 408
                && response.status != 429) {
                // Refused for good (a wrong key, a batch it cannot take): sending it again would not help.
                for (int i = 0; i < m_inFlight && !m_unsent.isEmpty(); ++i)
                    m_unsent.removeFirst();
                m_inFlight = 0;
                return;
            }
            retryLater();
        },
        [this, alive, retryLater](const HttpError &error) {
            if (!alive.lock())
                return;
            qCInfo(lcAnalytics).noquote() << "events not sent:" << HttpError::kindName(error.kind);
            retryLater();
        });
}

} // namespace vk
