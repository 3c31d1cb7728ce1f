// The push backend's HTTP/JSON API (see "Push backend API" in README.md) behind the PushClient interface.
#include "platform/services/HttpPushClient.h"

#include "platform/core/RunLoop.h"
#include "platform/services/DesktopNotifier.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QUuid>
#include <algorithm>

namespace vk {

namespace {
Q_LOGGING_CATEGORY(lcPush, "vk.push")

const QString kSaveTimer = QStringLiteral("vk.push.save");
const QString kPollTimer = QStringLiteral("vk.push.poll");
// Ceiling, in seconds, for both the save retry and the poll back-off, which double from
// retrySeconds.
constexpr double kLongestRetry = 600;
constexpr int kTokenBytes = 32;

// Statuses worth trying again: server errors, 408 (request timeout) and 429 (too many requests).
// Any other failing answer is taken as final.
bool isTransient(int status)
{
    return status >= 500 || status == 408 || status == 429;
}
} // namespace

HttpPushClient::HttpPushClient(
    HttpClient &http, RunLoop &loop, DesktopNotifier &notifier, PushSettings settings)
    : m_http(http)
    , m_loop(loop)
    , m_notifier(notifier)
    , m_settings(std::move(settings))
{
    // State from an earlier run is read first, so an id, token or pending save it left is reused
    // rather than replaced.
    loadState();
    if (m_installationId.isEmpty()) {
        // Made here rather than by the backend, so the app can read and store it before any answer.
        m_installationId = QUuid::createUuid().toString(QUuid::WithoutBraces);
        storeState();
    }
    if (m_unsaved) {
        // A change an earlier run could not deliver.
        m_loop.afterNamed(kSaveTimer, 1, [this, alive = std::weak_ptr<bool>(m_alive)] {
            if (alive.lock())
                save(true);
        });
    }
}

HttpPushClient::~HttpPushClient()
{
    // Expiring m_alive first makes every pending timer and HTTP callback, each holding a weak
    // copy, return without touching this object; the named timers and a running poll are then
    // cancelled.
    m_alive.reset();
    m_loop.cancelNamed(kSaveTimer);
    m_loop.cancelNamed(kPollTimer);
    if (m_pollRequest)
        m_http.cancel(*m_pollRequest);
}

// This call and the automatic-user and access-list calls below only log; the installation is kept
// in stateFile whenever one is set, whatever is called.
void HttpPushClient::enableLocalDatastore()
{
    qCDebug(lcPush) << "local datastore: the installation is kept in" << m_settings.stateFile;
}

void HttpPushClient::setApplicationId(const QString &applicationId, const QString &clientKey)
{
    m_settings.applicationId = applicationId;
    m_settings.clientKey = clientKey;
}

void HttpPushClient::enableAutomaticUser()
{
    qCDebug(lcPush) << "automatic user: the installation stands for the member";
}

void HttpPushClient::setDefaultAclPublicRead(bool publicRead)
{
    qCDebug(lcPush) << "default access list, public read:" << publicRead;
}

void HttpPushClient::registerForRemoteNotifications()
{
    // Results come through the run loop after this call has returned, whether registration fails
    // or a token is handed out.
    if (!m_settings.baseUrl.isValid() || m_settings.baseUrl.isEmpty()) {
        m_loop.post([this, alive = std::weak_ptr<bool>(m_alive)] {
            if (alive.lock())
                registrationFailed(QStringLiteral("no push backend is configured"));
        });
        return;
    }
    // A token is made once and kept in the state file, so later runs hand out the same one.
    if (m_deviceToken.isEmpty()) {
        // The desktop has no platform push service: the client is its own token issuer.
        QByteArray token(kTokenBytes, Qt::Uninitialized);
        // fillRange counts 32-bit words: 32 bytes / 4 = 8 words fill the whole buffer.
        QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(token.data()), kTokenBytes / 4);
        m_deviceToken = QString::fromLatin1(token.toHex());
        storeState();
    }
    const QByteArray token = QByteArray::fromHex(m_deviceToken.toLatin1());
    m_loop.post([this, alive = std::weak_ptr<bool>(m_alive), token] {
        if (alive.lock())
            deviceTokenReceived(token);
    });
}

void HttpPushClient::setDeviceTokenFromData(const QByteArray &token)
{
    // Kept as hex. An eventual save that was waiting for a token is sent now; with no save
    // pending, the token reaches the backend only on the next save.
    m_deviceToken = QString::fromLatin1(token.toHex());
    storeState();
    if (m_unsaved && !m_deviceToken.isEmpty())
        save(true);
}

void HttpPushClient::setBadge(int badge)
{
    m_badge = badge;
    storeState();
}

void HttpPushClient::saveInBackground()
{
    save(false);
}

void HttpPushClient::saveEventually()
{
    // The new generation keeps the answer to an older request, already sent, from clearing
    // m_unsaved. The flag is stored before sending, so a run that ends first has the constructor
    // retry it.
    ++m_eventualGeneration;
    m_unsaved = true;
    storeState();
    save(true);
}

HttpRequest HttpPushClient::jsonRequest(
    const QByteArray &method, const QString &path, const QJsonObject &body) const
{
    // The base URL's path, with trailing slashes dropped, prefixes the given path, and any ?query
    // in that path becomes the URL query: base path /api/ with /push/x?wait=30 gives path
    // /api/push/x and query wait=30.
    QUrl url = m_settings.baseUrl;
    QString basePath = url.path();
    while (basePath.endsWith(QLatin1Char('/')))
        basePath.chop(1);
    const qsizetype query = path.indexOf(QLatin1Char('?'));
    url.setPath(basePath + (query < 0 ? path : path.left(query)));
    if (query >= 0)
        url.setQuery(path.mid(query + 1));
    // Only a GET without a body goes out plain; any other method sends JSON, an empty object as
    // {}.
    HttpRequest request = body.isEmpty() && method == "GET"
        ? HttpRequest::get(url)
        : HttpRequest::withBody(
            method, url, QJsonDocument(body).toJson(QJsonDocument::Compact), "application/json");
    request.headers.append(qMakePair(QByteArray("X-Push-Application-Id"), m_settings.applicationId.toUtf8()));
    request.headers.append(qMakePair(QByteArray("X-Push-Client-Key"), m_settings.clientKey.toUtf8()));
    return request;
}

void HttpPushClient::save(bool eventually)
{
    // Without a backend nothing is sent or retried; a pending eventual save keeps its flag for a
    // later run.
    if (m_settings.baseUrl.isEmpty()) {
        qCInfo(lcPush) << "installation not saved: no push backend is configured";
        return;
    }
    if (m_deviceToken.isEmpty()) {
        // The backend needs the token; an eventual save stays pending until the app has one.
        qCInfo(lcPush) << "installation not saved yet: no device token";
        return;
    }
    const QJsonObject body { { QStringLiteral("installationId"), m_installationId },
        { QStringLiteral("deviceToken"), m_deviceToken },
        { QStringLiteral("deviceType"), QStringLiteral("desktop") }, { QStringLiteral("badge"), m_badge } };
    const auto alive = std::weak_ptr<bool>(m_alive);
    const quint64 generation = m_eventualGeneration;
    m_http.start(
        jsonRequest("POST", QStringLiteral("/push/installations"), body),
        [this, alive, eventually, generation](const HttpResponse &response) {
            if (!alive.lock())
                return;
            if (response.status == 200 || response.status == 201) {
                const QString id = response.json()[QStringLiteral("installationId")].toString();
                // The backend's id wins when it sends a different one; an empty or missing id
                // keeps the local one.
                if (!id.isEmpty() && id != m_installationId)
                    m_installationId = id;
                // A saveEventually made after this request was sent still has to go.
                if (generation == m_eventualGeneration) {
                    m_unsaved = false;
                    m_retryDelay = 0;
                }
                // poll() requires registration; polling starts here unless a poll is already
                // running or scheduled.
                m_registered = true;
                storeState();
                qCInfo(lcPush) << "installation saved" << m_installationId;
                if (!m_pollRequest && !m_loop.hasPending(kPollTimer))
                    poll();
                return;
            }
            qCWarning(lcPush) << "installation not saved, backend answered" << response.status;
            // Only eventual saves are retried, and only on transient statuses; a failed background
            // save is just logged.
            if (eventually && isTransient(response.status))
                scheduleRetry();
        },
        [this, alive, eventually](const HttpError &error) {
            if (!alive.lock())
                return;
            qCInfo(lcPush).noquote() << "installation not saved:" << HttpError::kindName(error.kind);
            if (eventually)
                scheduleRetry();
        });
}

void HttpPushClient::scheduleRetry()
{
    // Back-off starts at retrySeconds and doubles up to kLongestRetry. With 5 s it runs 5, 10, 20,
    // …, 320, then 600 from then on; only a save answered for the current generation resets it.
    m_retryDelay = m_retryDelay <= 0 ? m_settings.retrySeconds : std::min(kLongestRetry, m_retryDelay * 2);
    m_loop.afterNamed(kSaveTimer, m_retryDelay, [this, alive = std::weak_ptr<bool>(m_alive)] {
        if (alive.lock() && m_unsaved)
            save(true);
    });
}

void HttpPushClient::schedulePoll(double seconds)
{
    m_loop.cancelNamed(kPollTimer);
    m_loop.afterNamed(kPollTimer, seconds, [this, alive = std::weak_ptr<bool>(m_alive)] {
        if (alive.lock())
            poll();
    });
}

void HttpPushClient::poll()
{
    // At most one poll request runs at a time, and none before the installation is saved.
    if (!m_registered || m_pollRequest)
        return;
    // A long poll: the backend may hold it up to pollWaitSeconds and answers only with
    // notifications after m_lastNotification. The id is percent-encoded because it is part of the
    // path.
    const QString path = QStringLiteral("/push/installations/%1/notifications?wait=%2&after=%3")
                             .arg(QString::fromLatin1(QUrl::toPercentEncoding(m_installationId)))
                             .arg(m_settings.pollWaitSeconds)
                             .arg(m_lastNotification);
    HttpRequest request = jsonRequest("GET", path, {});
    // Fifteen seconds beyond the wait keep the client from giving up on a request the backend is
    // still holding.
    request.timeout = m_settings.pollWaitSeconds + 15;
    const auto alive = std::weak_ptr<bool>(m_alive);
    auto backOff = [this] {
        // Same doubling as scheduleRetry, but with its own delay, so the save and poll back-offs
        // do not disturb each other.
        m_pollDelay = m_pollDelay <= 0 ? m_settings.retrySeconds : std::min(kLongestRetry, m_pollDelay * 2);
        schedulePoll(m_pollDelay);
    };
    m_pollRequest = m_http.start(
        request,
        [this, alive, backOff](const HttpResponse &response) {
            if (!alive.lock())
                return;
            m_pollRequest.reset();
            if (response.status == 200) {
                m_pollDelay = 0;
                onNotifications(response);
                // After a good answer the next poll is queued with no delay; the waiting happens
                // on the backend.
                schedulePoll(0);
            } else if (response.status == 404) {
                qCInfo(lcPush) << "backend no longer knows the installation; registering again";
                // Polling stops until the new save succeeds, and that success starts it again.
                m_registered = false;
                saveEventually();
            } else {
                qCWarning(lcPush) << "notification poll answered" << response.status;
                backOff();
            }
        },
        [this, alive, backOff](const HttpError &error) {
            if (!alive.lock())
                return;
            m_pollRequest.reset();
            qCInfo(lcPush).noquote() << "notification poll failed:" << HttpError::kindName(error.kind);
            backOff();
        });
}

void HttpPushClient::onNotifications(const HttpResponse &response)
{
    const QJsonArray notifications = response.json()[QStringLiteral("notifications")].toArray();
    // Ids are compared with the value before this batch, not the running maximum: with 10 before,
    // a batch of 12 then 11 shows both and leaves 12.
    const qint64 lastBefore = m_lastNotification;
    for (const QJsonValue &value : notifications) {
        const QJsonObject notification = value.toObject();
        if (notification.isEmpty())
            continue;
        // The backend's ids are rising numbers; one this installation already has is not shown again.
        bool numbered = false;
        // The id arrives as a string. A notification without a positive number is always shown and
        // does not move m_lastNotification.
        const qint64 id = notification.value(QStringLiteral("id")).toString().toLongLong(&numbered);
        if (numbered && id > 0) {
            if (id <= lastBefore)
                continue;
            m_lastNotification = std::max(m_lastNotification, id);
        }
        const QString title = notification.value(QStringLiteral("title")).toString();
        const QString alert = notification.value(QStringLiteral("alert")).toString();
        // The badge changes only when the field is a number; setBadge stores it at once.
        if (notification.contains(QStringLiteral("badge"))
            && notification.value(QStringLiteral("badge")).isDouble())
            setBadge(notification.value(QStringLiteral("badge")).toInt());
        // The notification is passed to notificationReceived either way; show() only tells whether
        // it could go to a desktop service.
        const bool shown = m_notifier.show(title, alert);
        qCInfo(lcPush).noquote() << (shown ? "notification shown:"
                                           : "notification (no desktop notifications):")
                                 << title;
        notificationReceived(notification);
    }
    if (m_lastNotification != lastBefore)
        storeState();
}

void HttpPushClient::trackAppOpened(const QJsonObject &payload)
{
    // Sent once with no retry; the outcome is only logged.
    if (m_settings.baseUrl.isEmpty())
        return;
    const QJsonObject body { { QStringLiteral("installationId"), m_installationId },
        { QStringLiteral("payload"), payload } };
    m_http.start(
        jsonRequest("POST", QStringLiteral("/push/events/opened"), body),
        [](const HttpResponse &response) { qCDebug(lcPush) << "app opening tracked:" << response.status; },
        [](const HttpError &error) {
            qCInfo(lcPush).noquote() << "app opening not tracked:" << HttpError::kindName(error.kind);
        });
}

void HttpPushClient::loadState()
{
    // A missing or unreadable file, or one that is not a JSON object, leaves the defaults, and the
    // constructor then makes a fresh id.
    if (m_settings.stateFile.isEmpty())
        return;
    QFile file(m_settings.stateFile);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QJsonObject state = QJsonDocument::fromJson(file.readAll()).object();
    m_deviceToken = state.value(QStringLiteral("deviceToken")).toString();
    m_installationId = state.value(QStringLiteral("installationId")).toString();
    m_badge = state.value(QStringLiteral("badge")).toInt();
    m_unsaved = state.value(QStringLiteral("unsaved")).toBool();
    // A negative stored cursor is clamped to 0.
    m_lastNotification = std::max<qint64>(0, state.value(QStringLiteral("lastNotification")).toInteger());
}

void HttpPushClient::storeState() const
{
    if (m_settings.stateFile.isEmpty())
        return;
    QDir().mkpath(QFileInfo(m_settings.stateFile).absolutePath());
    // QSaveFile writes to a temporary file and replaces the old one only on commit(), so a failed
    // write leaves the previous state intact.
    QSaveFile file(m_settings.stateFile);
    const QJsonObject state { { QStringLiteral("deviceToken"), m_deviceToken },
        { QStringLiteral("installationId"), m_installationId }, { QStringLiteral("badge"), m_badge },
        { QStringLiteral("unsaved"), m_unsaved },
        { QStringLiteral("lastNotification"), m_lastNotification } };
    // Readable by the owner alone, whatever the umask or the replaced file's mode.
    if (!file.open(QIODevice::WriteOnly)
        || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        || file.write(QJsonDocument(state).toJson()) < 0 || !file.commit())
        qCWarning(lcPush).noquote() << "cannot keep the installation in" << m_settings.stateFile;
}

} // namespace vk
