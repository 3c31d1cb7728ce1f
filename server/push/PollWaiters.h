// The push long polls parked right now, by installation: a notification queued for one wakes its polls.
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace vk::server {

class ParkedReply;

class PollWaiters final
{
public:
    void add(const std::string &installationId, const std::shared_ptr<ParkedReply> &poll);
    // Wakes (and forgets) every poll of the installation.
    void wake(const std::string &installationId);
    // Polls still parked.
    [[nodiscard]] std::size_t waiting();
    [[nodiscard]] bool isEmpty();

private:
    // Forgets polls whose connection has answered or gone (their replies are no longer held).
    void forgetEnded();

    std::mutex m_mutex;
    std::unordered_multimap<std::string, std::weak_ptr<ParkedReply>> m_polls;
    std::size_t m_addedSinceForgetting = 0;
};

} // namespace vk::server
