// The push long polls parked right now, by installation.
#include "server/push/PollWaiters.h"

#include "server/http/ParkedReply.h"

#include <vector>

namespace vk::server {

void PollWaiters::add(const std::string &installationId, const std::shared_ptr<ParkedReply> &poll)
{
    std::lock_guard lock(m_mutex);
    m_polls.emplace(installationId, poll);
    // Polls that ran out their wait leave only an expired entry: sweep now and then, in proportion to the
    // polls added, so the sweeping costs a constant per poll.
    if (++m_addedSinceForgetting > 1024 && m_addedSinceForgetting > m_polls.size() / 2)
        forgetEnded();
}

void PollWaiters::wake(const std::string &installationId)
{
    std::vector<std::shared_ptr<ParkedReply>> woken;
    {
        std::lock_guard lock(m_mutex);
        const auto [first, last] = m_polls.equal_range(installationId);
        for (auto it = first; it != last; ++it) {
            if (auto poll = it->second.lock())
                woken.push_back(std::move(poll));
        }
        m_polls.erase(first, last);
    }
    for (const auto &poll : woken)
        poll->wake();
}

std::size_t PollWaiters::waiting()
{
    std::lock_guard lock(m_mutex);
    forgetEnded();
    return m_polls.size();
}

bool PollWaiters::isEmpty()
{
    std::lock_guard lock(m_mutex);
    return m_polls.empty();
}

void PollWaiters::forgetEnded()
{
    std::erase_if(m_polls, [](const auto &entry) { return entry.second.expired(); });
    m_addedSinceForgetting = 0;
}

} // namespace vk::server
