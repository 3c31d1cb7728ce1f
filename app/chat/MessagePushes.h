// A chat message arrives at once: a "Ny melding fra …" push has the open conversation with its sender
// fetch now (the conversation's 5 s refresh stays for when no push comes), and for any other match it has
// the match poll run now, so the unread badge shows.
#pragma once

#include <QJsonObject>

namespace vk {

class ChatConversation;
class MatchList;
class PushClient;
struct MemberLists;
struct Session;

class MessagePushes final
{
public:
    MessagePushes(PushClient &push, const Session &session, const MemberLists &member,
        ChatConversation &conversation, MatchList &matches);
    ~MessagePushes();
    MessagePushes(const MessagePushes &) = delete;
    MessagePushes &operator=(const MessagePushes &) = delete;

    // A notification from the push backend: its title, alert and payload.
    void notificationReceived(const QJsonObject &notification);

private:
    // Whether the push's sender is the partner of the conversation open now.
    [[nodiscard]] bool isFromOpenChat(const QJsonObject &payload) const;

    PushClient &m_push;
    const Session &m_session;
    const MemberLists &m_member;
    ChatConversation &m_conversation;
    MatchList &m_matches;
    int m_connection = 0;
};

} // namespace vk
