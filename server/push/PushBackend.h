// The push backend the app's push client talks to: installations, badge, openings, notification long-poll.
#pragma once

#include "server/push/PollWaiters.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include <nlohmann/json_fwd.hpp>

namespace vk::server {

class HttpRouter;
struct HttpRequest;
struct HttpResponse;
class PushStore;
class ServerConfig;
struct Installation;

class PushBackend final
{
public:
    static constexpr int maxWaitSeconds = 30;

    // How often polls parked here look for notifications that other servers sharing the store queued.
    static constexpr std::chrono::milliseconds sharedStoreLookInterval { 200 };

    PushBackend(const ServerConfig &config, PushStore &push);
    ~PushBackend();
    PushBackend(const PushBackend &) = delete;
    PushBackend &operator=(const PushBackend &) = delete;

    void registerOn(HttpRouter &router);
    // Long polls parked right now, waiting for a notification.
    [[nodiscard]] std::size_t waitingPolls() { return m_waiters.waiting(); }

private:
    // False after answering 401 when the request lacks the application's keys.
    bool authorised(const HttpRequest &request, HttpResponse &response) const;
    void registerInstallation(const HttpRequest &request, HttpResponse &response);
    void showInstallation(const HttpRequest &request, HttpResponse &response);
    void updateInstallation(const HttpRequest &request, HttpResponse &response);
    void pollNotifications(const HttpRequest &request, HttpResponse &response);
    // The installation's pending notifications as the poll's answer.
    void answerPoll(
        const std::string &installationId, std::optional<std::int64_t> after, HttpResponse &response);
    // Wakes the polls of installations that other servers queued notifications for, until the destructor.
    void watchSharedStore();
    void recordOpening(const HttpRequest &request, HttpResponse &response);
    void recordAnalytics(const HttpRequest &request, HttpResponse &response);

    const ServerConfig &m_config;
    PushStore &m_push;
    PollWaiters m_waiters;
    std::mutex m_mutex;
    std::condition_variable m_stopping;
    bool m_stopped = false;
    std::thread m_watcher;
};

} // namespace vk::server
