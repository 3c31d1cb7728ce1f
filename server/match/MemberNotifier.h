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
    MemberNotifier(MemberStore &members, PushStore &push);

    // Queues {title, alert, payload} for the member's installation; false when the member has none.
    bool notify(std::int64_t memberId, const std::string &title, const std::string &alert,
        const std::string &payload);

private:
    MemberStore &m_members;
    PushStore &m_push;
};

} // namespace vk::server
