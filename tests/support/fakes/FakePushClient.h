// Test PushClient: records the setup, saves and opens; the test emits tokens and notifications itself.
#pragma once

#include "platform/services/PushClient.h"

#include <QList>

namespace vk {

class FakePushClient final : public PushClient
{
public:
    void enableLocalDatastore() override { m_localDatastore = true; }
    void setApplicationId(const QString &applicationId, const QString &clientKey) override
    {
        m_applicationId = applicationId;
        m_clientKey = clientKey;
    }
    void enableAutomaticUser() override { m_automaticUser = true; }
    void setDefaultAclPublicRead(bool publicRead) override { m_aclPublicRead = publicRead; }
    // Nothing arrives by itself: the test calls deviceTokenReceived(...) or registrationFailed(...).
    void registerForRemoteNotifications() override { ++m_registerCount; }

    void setDeviceTokenFromData(const QByteArray &token) override
    {
        m_deviceToken = QString::fromLatin1(token.toHex());
    }
    [[nodiscard]] QString deviceToken() const override { return m_deviceToken; }
    [[nodiscard]] QString installationId() const override { return m_installationId; }
    [[nodiscard]] int badge() const override { return m_badge; }
    void setBadge(int badge) override { m_badge = badge; }
    void saveInBackground() override { ++m_backgroundSaves; }
    void saveEventually() override { ++m_eventualSaves; }
    void trackAppOpened(const QJsonObject &payload) override { m_opened << payload; }

    // Test side.
    void setInstallationId(const QString &id) { m_installationId = id; }
    [[nodiscard]] bool isLocalDatastoreEnabled() const { return m_localDatastore; }
    [[nodiscard]] bool isAutomaticUserEnabled() const { return m_automaticUser; }
    [[nodiscard]] std::optional<bool> aclPublicRead() const { return m_aclPublicRead; }
    [[nodiscard]] QString applicationId() const { return m_applicationId; }
    [[nodiscard]] QString clientKey() const { return m_clientKey; }
    [[nodiscard]] int registerCount() const { return m_registerCount; }
    [[nodiscard]] int backgroundSaves() const { return m_backgroundSaves; }
    [[nodiscard]] int eventualSaves() const { return m_eventualSaves; }
    [[nodiscard]] const QList<QJsonObject> &openedPayloads() const { return m_opened; }

private:
    QString m_applicationId;
    QString m_clientKey;
    QString m_deviceToken;
    QString m_installationId = QStringLiteral("00000000-0000-4000-8000-000000000001");
    QList<QJsonObject> m_opened;
    std::optional<bool> m_aclPublicRead;
    int m_badge = 0;
    int m_registerCount = 0;
    int m_backgroundSaves = 0;
    int m_eventualSaves = 0;
    bool m_localDatastore = false;
    bool m_automaticUser = false;
};

} // namespace vk
