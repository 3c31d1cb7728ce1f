// Sends a push notification to a member through the installation the member's device registered.
#include "server/match/MemberNotifier.h"

#include "server/store/MemberStore.h"
#include "server/store/PushStore.h"

namespace vk::server {

MemberNotifier::MemberNotifier(MemberStore &members, PushStore &push)
    : m_members(members)
    , m_push(push)
{
}

MemberNotifier::Outcome MemberNotifier::notify(std::int64_t senderId, std::int64_t recipientId,
    const std::string &title, const std::string &alert, const std::string &payload)
{
    // The checks run in order: a suspended member first, then a missing installation, then the
    // sender's rate. A push that cannot reach anyone therefore uses none of the sender's quota. A
    // failed queue is still counted, and is reported as NoDevice.
    const auto member = m_members.find(recipientId);
    if (member && member->suspended)
        return Outcome::Suspended;
    if (!member || !member->installationId || member->installationId->empty())
        return Outcome::NoDevice;
    if (!m_push.countSend(senderId, recipientId, pushesPerMinute, windowSeconds))
        return Outcome::TooMany;
    return m_push.queue(*member->installationId, title, alert, payload) ? Outcome::Queued : Outcome::NoDevice;
}

} // namespace vk::server
