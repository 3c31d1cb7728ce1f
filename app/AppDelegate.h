// The application delegate: launch set-up, push registration and the app's life with the platform.
#pragma once

#include "app/service/Settings.h"
#include "platform/Platform.h"

#include <QJsonObject>

namespace vk {

class ViewController;

class AppDelegate final
{
public:
    AppDelegate(Platform &platform, const Settings &settings);

    [[nodiscard]] const QString &myDeviceToken() const { return m_myDeviceToken; }
    [[nodiscard]] const QString &myInstallationID() const { return m_myInstallationID; }

    // Launch: push backend and analytics set-up, badge, open tracking, registration for notifications.
    bool didFinishLaunching(bool launchedInBackground, const QJsonObject &launchOptions);
    // A notification arrived; when the app was inactive it was opened from it.
    void didReceiveRemoteNotification(const QJsonObject &payload, bool appWasInactive);
    void applicationDidBecomeActive();
    // On the desktop: the window closed. The flag for a new web sign-in is stored and the process ends.
    void applicationDidEnterBackground();

private:
    // Completions of its own requests, loads and timers.
    void didRegisterForRemoteNotifications(const QByteArray &deviceToken);
    void didFailToRegisterForRemoteNotifications(const QString &error, int code = 0);

    Platform &m_platform;
    const Settings &m_settings;
    QString m_myDeviceToken;
    QString m_myInstallationID;
};

} // namespace vk
