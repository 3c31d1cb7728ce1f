// Sends a push notification to a member through the installation the member's device registered.
#pragma once

#include <cstdint>
#include <string>

namespace vk::server {

class MemberStore;
class PushStore;

class MemberNotifier final
{
public:
    // Pushes one member may send another within a minute: a chat sends one per message, and a burst adds
    // nothing the first ones did not say.
    static constexpr int pushesPerMinute = 5;
    static constexpr std::int64_t windowSeconds = 60;

    enum class Outcome { Queued, NoDevice, Suspended, TooMany };

    MemberNotifier(MemberStore &members, PushStore &push);

    // Queues {title, alert, payload} from sender for the recipient's installation. Nothing is queued for a
    // member without one or a suspended member, nor beyond pushesPerMinute from the same sender.
    Outcome notify(std::int64_t senderId, std::int64_t recipientId, const std::string &title,
        const std::string &alert, const std::string &payload);

private:
    MemberStore &m_members;
    PushStore &m_push;
};

} // namespace vk::server
