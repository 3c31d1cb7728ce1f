// The push backend client: setup, registration for notifications, the current installation and open tracking.
#pragma once

#include "platform/core/Signal.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

namespace vk {

class PushClient
{
public:
    virtual ~PushClient() = default;

    // Launch setup as the app performs it; some are bookkeeping only on the desktop.
    virtual void enableLocalDatastore() = 0;
    virtual void setApplicationId(const QString &applicationId, const QString &clientKey) = 0;
    virtual void enableAutomaticUser() = 0;
    virtual void setDefaultAclPublicRead(bool publicRead) = 0;

    // Asks the platform for a device token: deviceTokenReceived or registrationFailed follows later.
    virtual void registerForRemoteNotifications() = 0;

    // The current installation. The device token is set from the raw token bytes and kept as
    // lower-case hexadecimal; the installation id exists from the first run on and is kept across runs.
    virtual void setDeviceTokenFromData(const QByteArray &token) = 0;
    [[nodiscard]] virtual QString deviceToken() const = 0;
    [[nodiscard]] virtual QString installationId() const = 0;
    [[nodiscard]] virtual int badge() const = 0;
    virtual void setBadge(int badge) = 0;
    // Sends the installation to the backend; a failure is only logged.
    virtual void saveInBackground() = 0;
    // The same, but kept and retried later (also in a later run) until the backend has it.
    virtual void saveEventually() = 0;

    // Reports that the app was opened from a notification (or launched), with its payload.
    virtual void trackAppOpened(const QJsonObject &payload) = 0;

    Signal<QByteArray> deviceTokenReceived;
    Signal<QString> registrationFailed;
    // A delivered notification: {"id", "title", "alert", "badge", "payload"}.
    Signal<QJsonObject> notificationReceived;
};

} // namespace vk
