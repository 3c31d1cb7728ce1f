// The application delegate.
#include "app/AppDelegate.h"

#include "app/model/PreferenceKeys.h"
#include "platform/devices/ProcessControl.h"
#include "platform/services/Analytics.h"
#include "platform/services/PushClient.h"
#include "platform/storage/Preferences.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcDelegate, "vk.delegate")

namespace vk {

AppDelegate::AppDelegate(Platform &platform, const Settings &settings)
    : m_platform(platform)
    , m_settings(settings)
{
}

bool AppDelegate::didFinishLaunching(bool launchedInBackground, const QJsonObject &launchOptions)
{
    PushClient &push = m_platform.push;
    push.enableLocalDatastore();
    push.setBadge(0);
    push.setApplicationId(m_settings.pushApplicationId, m_settings.pushClientKey);
    push.enableAutomaticUser();
    m_platform.analytics.start(m_settings.analyticsKey);
    push.setDefaultAclPublicRead(true);
    // The desktop has no background refresh, so every foreground launch counts as an opening.
    if (!launchedInBackground)
        push.trackAppOpened(launchOptions);
    push.deviceTokenReceived.connect(
        [this](const QByteArray &token) { didRegisterForRemoteNotifications(token); });
    push.registrationFailed.connect(
        [this](const QString &error) { didFailToRegisterForRemoteNotifications(error); });
    push.registerForRemoteNotifications();
    return true;
}

void AppDelegate::didRegisterForRemoteNotifications(const QByteArray &deviceToken)
{
    PushClient &push = m_platform.push;
    push.setDeviceTokenFromData(deviceToken);
    push.saveInBackground();
    m_myDeviceToken = push.deviceToken();
    m_myInstallationID = push.installationId();
    m_platform.preferences.setText(keys::devToken, m_myDeviceToken);
    m_platform.preferences.setText(keys::installationID, m_myInstallationID);
    m_platform.preferences.flush();
}

void AppDelegate::didFailToRegisterForRemoteNotifications(const QString &error, int code)
{
    if (code == 3010)
        qCInfo(lcDelegate) << "Push notifications are not supported in the iOS Simulator.";
    else
        qCInfo(lcDelegate) << "push registration failed:" << error;
}

void AppDelegate::didReceiveRemoteNotification(const QJsonObject &payload, bool appWasInactive)
{
    if (appWasInactive)
        m_platform.push.trackAppOpened(payload);
}

void AppDelegate::applicationDidBecomeActive()
{
    PushClient &push = m_platform.push;
    if (push.badge() != 0) {
        push.setBadge(0);
        push.saveEventually();
    }
    qCDebug(lcDelegate) << "active; signed in:" << m_platform.preferences.boolValue(keys::isLoggedIn);
}

void AppDelegate::applicationDidEnterBackground()
{
    m_platform.preferences.setBool(keys::hasBeenInBackground, true);
    m_platform.preferences.flush();
    m_platform.process.exit(0);
}

} // namespace vk
