// Push installations and their notification queues, with waiting for a notification to arrive.
#include "server/store/PushStore.h"

#include "server/common/Crypto.h"
#include "server/common/Timestamps.h"
#include "server/store/Database.h"
#include "server/store/DatabaseError.h"

#include <algorithm>

namespace vk::server {

namespace {

constexpr std::chrono::milliseconds sharedStoreLookInterval { 200 };

} // namespace

PushStore::PushStore(Database &database)
    : m_database(database)
{
}

Installation PushStore::create(
    const std::string &deviceToken, const std::string &deviceType, int badge, const std::string &id)
{
    Installation installation { id.empty() ? Crypto::newUuid() : id, deviceToken, deviceType, badge };
    const auto now = Timestamps::now();
    m_database.write([&] {
        m_database
            .prepare(
                "INSERT INTO installations (id, device_token, device_type, badge, created_at, updated_at) "
                "VALUES (?1, ?2, ?3, ?4, ?5, ?5)")
            .bind(installation.id, deviceToken, deviceType, badge, now)
            .run();
    });
    return installation;
}

std::optional<Installation> PushStore::find(const std::string &id)
{
    return m_database.read([&]() -> std::optional<Installation> {
        auto row = m_database.prepare(
            "SELECT id, device_token, device_type, badge FROM installations WHERE id = ?1");
        row.bind(id);
        if (!row.step())
            return std::nullopt;
        return Installation { row.text(0), row.text(1), row.text(2), static_cast<int>(row.integer(3)) };
    });
}

std::optional<Installation> PushStore::update(const std::string &id,
    const std::optional<std::string> &deviceToken, const std::optional<std::string> &deviceType,
    std::optional<int> badge)
{
    return m_database.write([&]() -> std::optional<Installation> {
        m_database
            .prepare("UPDATE installations SET device_token = coalesce(?2, device_token), "
                     "device_type = coalesce(?3, device_type), badge = coalesce(?4, badge), updated_at = ?5 "
                     "WHERE id = ?1")
            .bind(id, deviceToken, deviceType, badge, Timestamps::now())
            .run();
        if (m_database.changes() == 0)
            return std::nullopt;
        return find(id);
    });
}

bool PushStore::queue(const std::string &installationId, const std::string &title, const std::string &alert,
    const std::string &payload)
{
    const bool queued = m_database.write([&] {
        m_database.prepare("UPDATE installations SET badge = badge + 1, updated_at = ?2 WHERE id = ?1")
            .bind(installationId, Timestamps::now())
            .run();
        if (m_database.changes() == 0)
            return false;
        auto counter = m_database.prepare(
            "UPDATE change_counters SET value = value + 1 WHERE name = 'notification' RETURNING value");
        if (!counter.step())
            throw DatabaseError("the notification counter is missing");
        const std::int64_t id = counter.integer(0);
        m_database
            .prepare(
                "INSERT INTO notifications (id, installation_id, title, alert, badge, payload, created_at) "
                "SELECT CAST(?6 AS INTEGER), id, CAST(?2 AS TEXT), CAST(?3 AS TEXT), badge, CAST(?4 AS "
                "TEXT), "
                "CAST(?5 AS INTEGER) FROM installations WHERE id = ?1")
            .bind(installationId, title, alert, payload, Timestamps::now(), id)
            .run();
        m_database
            .prepare("DELETE FROM notifications WHERE installation_id = ?1 AND id NOT IN (SELECT id FROM "
                     "notifications WHERE installation_id = ?1 ORDER BY id DESC LIMIT ?2)")
            .bind(installationId, maxQueued)
            .run();
        return true;
    });
    if (queued) {
        {
            std::lock_guard lock(m_mutex);
            m_arrived.notify_all();
        }
        if (m_queuedListener)
            m_queuedListener(installationId);
    }
    return queued;
}

std::vector<PushNotification> PushStore::take(const std::string &installationId,
    std::chrono::milliseconds wait, std::optional<std::int64_t> acknowledged)
{
    if (acknowledged)
        forgetAcknowledged(installationId, *acknowledged);
    const auto deadline = std::chrono::steady_clock::now() + wait;
    // A notification queued by another server sharing the store wakes nobody here: look again now and then.
    const auto slice = m_database.isShared() ? sharedStoreLookInterval : wait;
    std::unique_lock lock(m_mutex);
    // Counted from its first wait until it returns, also by an exception (under the lock either way).
    struct Waiting
    {
        int &count;
        bool counted = false;
        ~Waiting()
        {
            if (counted)
                --count;
        }
    } waiting { m_waitingPolls };
    for (;;) {
        auto pending = takePending(installationId, acknowledged);
        const auto now = std::chrono::steady_clock::now();
        if (!pending.empty() || m_stopping || now >= deadline)
            return pending;
        if (!waiting.counted) {
            ++m_waitingPolls;
            waiting.counted = true;
        }
        m_arrived.wait_until(lock, std::min(deadline, now + slice));
    }
}

bool PushStore::hasPending(const std::string &installationId, std::int64_t after)
{
    return m_database.read([&] {
        auto row = m_database.prepare(
            "SELECT 1 FROM notifications WHERE installation_id = ?1 AND id > ?2 LIMIT 1");
        row.bind(installationId, after);
        return row.step();
    });
}

void PushStore::setQueuedListener(std::function<void(const std::string &installationId)> listener)
{
    m_queuedListener = std::move(listener);
}

bool PushStore::isShared() const
{
    return m_database.isShared();
}

std::int64_t PushStore::newestNotification()
{
    return m_database.read([&] {
        auto row = m_database.prepare("SELECT COALESCE(MAX(id), 0) FROM notifications");
        return row.step() ? row.integer(0) : std::int64_t { 0 };
    });
}

std::vector<std::string> PushStore::notifiedAfter(std::int64_t after)
{
    return m_database.read([&] {
        std::vector<std::string> installations;
        auto row = m_database.prepare("SELECT DISTINCT installation_id FROM notifications WHERE id > ?1");
        row.bind(after);
        while (row.step())
            installations.push_back(row.text(0));
        return installations;
    });
}

int PushStore::waitingPolls()
{
    std::lock_guard lock(m_mutex);
    return m_waitingPolls;
}

void PushStore::stop()
{
    std::lock_guard lock(m_mutex);
    m_stopping = true;
    m_arrived.notify_all();
}

bool PushStore::countSend(
    std::int64_t senderId, std::int64_t recipientId, int limit, std::int64_t windowSeconds)
{
    const auto now = Timestamps::now();
    // For the pair: two servers sharing the store count one after the other.
    return m_database.writeForPair(senderId, recipientId, [&] {
        m_database
            .prepare("DELETE FROM push_sends WHERE sender_id = ?1 AND recipient_id = ?2 AND sent_at <= ?3")
            .bind(senderId, recipientId, now - windowSeconds)
            .run();
        auto counted = m_database.prepare(
            "SELECT count(*) FROM push_sends WHERE sender_id = ?1 AND recipient_id = ?2 AND sent_at > ?3");
        counted.bind(senderId, recipientId, now - windowSeconds);
        if (counted.step() && counted.integer(0) >= limit)
            return false;
        m_database.prepare("INSERT INTO push_sends (sender_id, recipient_id, sent_at) VALUES (?1, ?2, ?3)")
            .bind(senderId, recipientId, now)
            .run();
        return true;
    });
}

bool PushStore::isBarred(const std::string &installationId)
{
    return m_database.read([&] {
        auto row = m_database.prepare(
            "SELECT 1 FROM members WHERE installation_id = ?1 AND suspended_at IS NOT NULL");
        row.bind(installationId);
        return row.step();
    });
}

void PushStore::recordOpening(const std::string &installationId, const std::string &payload)
{
    m_database.write([&] {
        m_database
            .prepare("INSERT INTO push_openings (installation_id, payload, created_at) VALUES (?1, ?2, ?3)")
            .bind(installationId, payload, Timestamps::now())
            .run();
    });
}

void PushStore::recordAnalyticsEvents(const std::vector<std::pair<std::string, std::string>> &events)
{
    m_database.write([&] {
        for (const auto &[time, event] : events) {
            m_database.prepare("INSERT INTO analytics_events (time, event, received_at) VALUES (?1, ?2, ?3)")
                .bind(time, event, Timestamps::now())
                .run();
        }
    });
}

void PushStore::forgetAcknowledged(const std::string &installationId, std::int64_t acknowledged)
{
    m_database.write([&] {
        m_database.prepare("DELETE FROM notifications WHERE installation_id = ?1 AND id <= ?2")
            .bind(installationId, acknowledged)
            .run();
    });
}

std::vector<PushNotification> PushStore::takePending(
    const std::string &installationId, std::optional<std::int64_t> acknowledged)
{
    const auto after = acknowledged.value_or(0);
    const auto pending = [&] {
        std::vector<PushNotification> notifications;
        auto row = m_database.prepare("SELECT id, title, alert, badge, payload FROM notifications WHERE "
                                      "installation_id = ?1 AND id > ?2 ORDER BY id");
        row.bind(installationId, after);
        while (row.step())
            notifications.push_back(
                { row.integer(0), row.text(1), row.text(2), static_cast<int>(row.integer(3)), row.text(4) });
        return notifications;
    };
    // Notifications kept until acknowledged are only read.
    if (acknowledged)
        return m_database.read(pending);
    // Most looks find nothing; they need no write.
    if (!hasPending(installationId, after))
        return {};
    return m_database.write([&] {
        auto notifications = pending();
        if (!notifications.empty())
            m_database.prepare("DELETE FROM notifications WHERE installation_id = ?1 AND id <= ?2")
                .bind(installationId, notifications.back().id)
                .run();
        return notifications;
    });
}

} // namespace vk::server
