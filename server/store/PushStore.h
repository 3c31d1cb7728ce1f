// Push installations and their notification queues, with waiting for a notification to arrive.
#pragma once

#include "server/store/PushRecords.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vk::server {

class Database;

class PushStore final
{
public:
    // Notifications an installation keeps at most: a client that never polls holds no more, the oldest
    // giving way to a new one.
    static constexpr int maxQueued = 100;

    explicit PushStore(Database &database);

    // A new installation; under `id` when the client chose one (a UUID), else under a fresh id.
    Installation create(
        const std::string &deviceToken, const std::string &deviceType, int badge, const std::string &id = {});
    [[nodiscard]] std::optional<Installation> find(const std::string &id);
    // Changes what is given; none when the installation is unknown.
    std::optional<Installation> update(const std::string &id, const std::optional<std::string> &deviceToken,
        const std::optional<std::string> &deviceType, std::optional<int> badge);

    // Queues a notification and raises the installation's badge by one; false when it is unknown. Beyond
    // maxQueued, the oldest waiting notification is dropped.
    bool queue(const std::string &installationId, const std::string &title, const std::string &alert,
        const std::string &payload);
    // Takes the pending notifications, waiting up to wait for the first one; empty when none came.
    // With acknowledged, the client confirms every notification up to that id: those are deleted, and the
    // later ones are handed out but kept until a later poll confirms them. An answer that never reached
    // its client (one gone while its poll waited) is so handed out again.
    std::vector<PushNotification> take(const std::string &installationId, std::chrono::milliseconds wait,
        std::optional<std::int64_t> acknowledged = std::nullopt);
    // Whether the installation has notifications after `after` (0: any) to hand out.
    [[nodiscard]] bool hasPending(const std::string &installationId, std::int64_t after = 0);
    // Told of every notification queued by this process, after it is stored; set once, before use.
    void setQueuedListener(std::function<void(const std::string &installationId)> listener);
    // Whether other servers share this store (and queue notifications this process is not told of).
    [[nodiscard]] bool isShared() const;
    // The newest notification's id; the installations with notifications newer than `after`.
    [[nodiscard]] std::int64_t newestNotification();
    [[nodiscard]] std::vector<std::string> notifiedAfter(std::int64_t after);
    // Polls waiting in take() for a notification right now.
    [[nodiscard]] int waitingPolls();
    // Ends every wait now, for shutting down.
    void stop();

    // Counts a push from one member to another, unless limit were counted for the two within the last
    // windowSeconds: then false, and nothing is counted.
    bool countSend(std::int64_t senderId, std::int64_t recipientId, int limit, std::int64_t windowSeconds);
    // Whether the installation is registered to a suspended member, who gets nothing while suspended.
    [[nodiscard]] bool isBarred(const std::string &installationId);

    void recordOpening(const std::string &installationId, const std::string &payload);
    // Keeps all the (time, event) pairs or, on failure, none.
    void recordAnalyticsEvents(const std::vector<std::pair<std::string, std::string>> &events);

private:
    std::vector<PushNotification> takePending(
        const std::string &installationId, std::optional<std::int64_t> acknowledged);
    void forgetAcknowledged(const std::string &installationId, std::int64_t acknowledged);

    Database &m_database;
    std::function<void(const std::string &installationId)> m_queuedListener;
    std::mutex m_mutex;
    std::condition_variable m_arrived;
    int m_waitingPolls = 0;
    bool m_stopping = false;
};

} // namespace vk::server
