// Registers the device with the match service and asks it to push to other members.
#pragma once

#include "platform/net/HttpError.h"
#include "platform/net/HttpResponse.h"

namespace vk {

class ViewController;

class DeviceRegistration final
{
public:
    explicit DeviceRegistration(ViewController &vc)
        : m_vc(vc)
    {
    }

    // Sends the member's id with the push installation id; its success fetches the site token.
    void doUpdateDeviceToken();
    void sendPush(
        const QString &fromUser, const QString &toUser, const QString &title, const QString &message);

private:
    // Completions of its own requests, loads and timers.
    void deviceTokenUpdated(const HttpResponse &response);
    void deviceTokenFailed(const HttpError &error);

    ViewController &m_vc;
};

} // namespace vk
