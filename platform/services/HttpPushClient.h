// The product's push client: the push backend's HTTP/JSON API, a desktop device token, long-polled
// notifications.
#pragma once

#include "platform/net/HttpClient.h"
#include "platform/services/PushClient.h"

#include <QUrl>
#include <memory>
#include <optional>

namespace vk {

class DesktopNotifier;
class RunLoop;

struct PushSettings
{
    QUrl baseUrl; // the push backend; empty = no backend (registration fails)
    QString applicationId;
    QString clientKey;
    QString stateFile; // device token, installation id, badge and unsaved changes, kept across runs
    int pollWaitSeconds = 25;
    double retrySeconds = 15; // first wait before a retry; doubles up to ten minutes
};

class HttpPushClient final : public PushClient
{
public:
    HttpPushClient(HttpClient &http, RunLoop &loop, DesktopNotifier &notifier, PushSettings settings);
    ~HttpPushClient() override;

    void enableLocalDatastore() override;
    void setApplicationId(const QString &applicationId, const QString &clientKey) override;
    void enableAutomaticUser() override;
    void setDefaultAclPublicRead(bool publicRead) override;
    void registerForRemoteNotifications() override;

    void setDeviceTokenFromData(const QByteArray &token) override;
    [[nodiscard]] QString deviceToken() const override { return m_deviceToken; }
    [[nodiscard]] QString installationId() const override { return m_installationId; }
    [[nodiscard]] int badge() const override { return m_badge; }
    void setBadge(int badge) override;
    void saveInBackground() override;
    void saveEventually() override;
    void trackAppOpened(const QJsonObject &payload) override;

    [[nodiscard]] bool isPolling() const { return m_pollRequest.has_value(); }

private:
    [[nodiscard]] HttpRequest jsonRequest(
        const QByteArray &method, const QString &path, const QJsonObject &body) const;
    void loadState();
    void storeState() const;
    void save(bool eventually);
    void scheduleRetry();
    void poll();
    void schedulePoll(double seconds);
    void onNotifications(const HttpResponse &response);

    HttpClient &m_http;
    RunLoop &m_loop;
    DesktopNotifier &m_notifier;
    PushSettings m_settings;
    QString m_deviceToken;
    QString m_installationId;
    int m_badge = 0;
    bool m_unsaved = false; // a saveEventually the backend has not confirmed yet
    bool m_registered = false; // the backend knows this installation (polling may run)
    quint64 m_eventualGeneration
        = 0; // counts saveEventually calls, so an older success does not clear a newer one
    // The newest notification this installation has. The next poll confirms it, so the backend hands out
    // every later one until it surely arrived, also to a later run of the app.
    qint64 m_lastNotification = 0;
    std::optional<RequestId> m_pollRequest;
    double m_retryDelay = 0;
    double m_pollDelay = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace vk
