// The demo's chat partners: members who answer every message a few seconds later, from a thread of their own.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>

namespace vk::server {

class MatchStore;
class MemberNotifier;
class MemberStore;

class ChatPartner final
{
public:
    ChatPartner(
        MemberStore &members, MatchStore &matches, MemberNotifier &notifier, std::chrono::milliseconds delay);
    ~ChatPartner();
    ChatPartner(const ChatPartner &) = delete;
    ChatPartner &operator=(const ChatPartner &) = delete;

    void start();
    void stop();

    // A member's message reached partnerId; it is answered after the delay when that member answers chats.
    void messageArrived(std::int64_t senderId, std::int64_t partnerId);

private:
    struct Reply
    {
        std::chrono::steady_clock::time_point due;
        std::int64_t partnerId;
        std::int64_t memberId;
    };

    void run();
    void answer(const Reply &reply);

    MemberStore &m_members;
    MatchStore &m_matches;
    MemberNotifier &m_notifier;
    std::chrono::milliseconds m_delay;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Reply> m_pending;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace vk::server
