// Registers the device with the match service and asks it to push to other members.
#pragma once

#include "platform/core/Signal.h"
#include "platform/net/HttpError.h"
#include "platform/net/HttpResponse.h"

namespace vk {

class MatchService;
class Preferences;
struct MemberLists;

class DeviceRegistration final
{
public:
    DeviceRegistration(Preferences &preferences, MatchService &service, const MemberLists &member)
        : m_preferences(preferences)
        , m_service(service)
        , m_member(member)
    {
    }

    // The service has the device: the site token may be fetched now.
    Signal<> registered;

    // Sends the member's id with the push installation id.
    void doUpdateDeviceToken();
    void sendPush(
        const QString &fromUser, const QString &toUser, const QString &title, const QString &message);

private:
    // Completions of its own requests, loads and timers.
    void deviceTokenUpdated(const HttpResponse &response);
    void deviceTokenFailed(const HttpError &error);

    Preferences &m_preferences;
    MatchService &m_service;
    const MemberLists &m_member;
};

} // namespace vk
