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

bool MemberNotifier::notify(
    std::int64_t memberId, const std::string &title, const std::string &alert, const std::string &payload)
{
    const auto member = m_members.find(memberId);
    if (!member || !member->installationId || member->installationId->empty())
        return false;
    return m_push.queue(*member->installationId, title, alert, payload);
}

} // namespace vk::server
