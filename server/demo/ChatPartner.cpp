// The demo's chat partners: members who answer every message a few seconds later, from a thread of their own.
#include "server/demo/ChatPartner.h"

#include "server/match/MemberNotifier.h"
#include "server/store/MatchStore.h"
#include "server/store/MemberStore.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cstdio>
#include <exception>

namespace vk::server {

namespace {

// answer picks a reply from the conversation's length, so these follow one another as a
// conversation grows and start over after the eighth.
constexpr std::array replies {
    "Hei! Så hyggelig å høre fra deg 😊",
    "Haha, det høres gøy ut! Hva gjør du i helgen?",
    "Jeg gleder meg sånn til feiringen 🎉",
    "Skal du på Vakotreffet i år?",
    "Ja, helt enig! Hvilken skole går du på?",
    "Hehe, du er morsom 😄",
    "Vi har nettopp fått festbussen vår, den er rå 🚌",
    "Må på trening nå, snakkes senere! 👋",
};

} // namespace

ChatPartner::ChatPartner(
    MemberStore &members, MatchStore &matches, MemberNotifier &notifier, std::chrono::milliseconds delay)
    : m_members(members)
    , m_matches(matches)
    , m_notifier(notifier)
    , m_delay(delay)
{
}

ChatPartner::~ChatPartner()
{
    stop();
}

void ChatPartner::start()
{
    std::lock_guard lock(m_mutex);
    // A running worker is kept, so a second start does nothing; once stop has joined the thread,
    // start runs a new one.
    if (m_thread.joinable())
        return;
    m_stopping = false;
    m_thread = std::thread([this] { run(); });
}

void ChatPartner::stop()
{
    {
        std::lock_guard lock(m_mutex);
        // The flag is set under the mutex so that run cannot test it and then miss the
        // notification; queued replies stay in the deque.
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void ChatPartner::messageArrived(std::int64_t senderId, std::int64_t partnerId)
{
    const auto partner = m_members.find(partnerId);
    // A reply is queued only when a different member wrote to a partner who answers chats; the
    // lookup runs on the caller's thread, outside the mutex.
    if (!partner || !partner->answersChat || senderId == partnerId)
        return;
    {
        std::lock_guard lock(m_mutex);
        // Every entry is due at now plus the same delay on a steady clock, so the deque stays
        // sorted by due time and run waits only on its front.
        m_pending.push_back({ std::chrono::steady_clock::now() + m_delay, partnerId, senderId });
    }
    m_wake.notify_all();
}

void ChatPartner::run()
{
    std::unique_lock lock(m_mutex);
    while (!m_stopping) {
        if (m_pending.empty()) {
            m_wake.wait(lock);
            continue;
        }
        const Reply next = m_pending.front();
        if (std::chrono::steady_clock::now() < next.due) {
            m_wake.wait_until(lock, next.due);
            continue;
        }
        m_pending.pop_front();
        // The mutex is released while answering, so messageArrived and stop are not held up by
        // store work.
        lock.unlock();
        try {
            answer(next);
        } catch (const std::exception &failure) {
            std::fprintf(stderr, "chat partner could not answer: %s\n", failure.what());
        }
        lock.lock();
    }
}

void ChatPartner::answer(const Reply &reply)
{
    const auto conversation = m_matches.readConversation(reply.partnerId, reply.memberId, std::nullopt);
    if (!conversation)
        return;
    // Every two messages move on to the next reply: 5 messages give index 5 / 2 = 2, and 16 give 8
    // % 8 = 0.
    const auto text = replies[conversation->size() / 2 % replies.size()];
    if (!m_matches.addMessage(reply.partnerId, reply.memberId, text))
        return;
    const auto partner = m_members.find(reply.partnerId);
    const std::string title = "Ny melding fra " + (partner ? partner->displayName : std::string("en match"));
    const nlohmann::json payload { { "type", "message" }, { "fromid", std::to_string(reply.partnerId) } };
    m_notifier.notify(reply.partnerId, reply.memberId, title, title, payload.dump());
}

} // namespace vk::server
