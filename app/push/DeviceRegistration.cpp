// Device registration and member-to-member pushes.
#include "app/push/DeviceRegistration.h"

#include "app/model/MemberLists.h"
#include "app/model/PreferenceKeys.h"
#include "app/service/MatchService.h"
#include "platform/storage/Preferences.h"

#include <QLoggingCategory>

// Messages in this category record device registration and push results.
Q_LOGGING_CATEGORY(lcDevice, "vk.push")

namespace vk {

void DeviceRegistration::doUpdateDeviceToken()
{
    // With no stored installation id, a null string is sent in its place.
    const QString installationID = m_preferences.textValue(keys::installationID).value_or(QString());
    m_service.send(
        Endpoint::UpdateDeviceToken, QList<EndpointArg> { m_member.myUser.userID, installationID },
        [this](const HttpResponse &r) { deviceTokenUpdated(r); },
        [this](const HttpError &e) { deviceTokenFailed(e); });
}

// Only the first 200 characters of the answer are logged before registered fires.
void DeviceRegistration::deviceTokenUpdated(const HttpResponse &response)
{
    qCInfo(lcDevice).noquote() << "device registered:" << response.text().left(200);
    registered();
}

// A failure is only logged: registered does not fire, and no retry is scheduled here.
void DeviceRegistration::deviceTokenFailed(const HttpError &error)
{
    qCInfo(lcDevice) << "device registration failed:" << error.message;
}

// The push is sent and then left alone: both outcomes are only logged, with the answer cut to 200
// characters.
void DeviceRegistration::sendPush(
    const QString &fromUser, const QString &toUser, const QString &title, const QString &message)
{
    m_service.send(
        Endpoint::SendPush, QList<EndpointArg> { fromUser, toUser, title, message },
        [](const HttpResponse &r) { qCInfo(lcDevice).noquote() << "push sent:" << r.text().left(200); },
        [](const HttpError &e) { qCInfo(lcDevice) << "push failed:" << e.message; });
}

} // namespace vk
