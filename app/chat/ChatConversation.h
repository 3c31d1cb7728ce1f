// The conversation of the open chat: the 5-second refresh from the match service, sending with a push to
// the partner, messages that could not be sent, and the match's message counter.
#pragma once

#include "app/model/Records.h"
#include "platform/core/Signal.h"
#include "platform/net/HttpError.h"
#include "platform/net/HttpResponse.h"

namespace vk {

class Analytics;
class DeviceRegistration;
class MatchService;
class Navigator;
class Persistence;
class RunLoop;
struct MemberLists;

class ChatConversation final
{
public:
    // A message the member wrote that the service has not accepted yet.
    struct Outgoing
    {
        quint64 id = 0;
        ChatMessage message;
        bool failed = false;
    };

    ChatConversation(RunLoop &loop, const Navigator &navigator, MemberLists &member, MatchService &service,
        Persistence &persistence, Analytics &analytics, DeviceRegistration &device)
        : m_loop(loop)
        , m_navigator(navigator)
        , m_member(member)
        , m_service(service)
        , m_persistence(persistence)
        , m_analytics(analytics)
        , m_device(device)
    {
    }

    // The messages or the outbox changed: what shows them is out of date.
    Signal<> changed;

    // The conversation as the service delivered it, plus what was sent since the last fetch.
    [[nodiscard]] const QList<ChatMessage> &messagesArray() const { return m_messagesArray; }
    // Messages on their way or refused, shown after the conversation.
    [[nodiscard]] const QList<Outgoing> &outbox() const { return m_outbox; }
    [[nodiscard]] bool isRefreshing() const { return m_refreshing; }

    // A new chat: nothing on screen yet. With a match id the chat's match is that record of myMatches
    // (opened from the grid): the counter it reaches is the list's, so the poll does not report messages
    // the member has read. Without, it is currMatch alone (opened from the match screen).
    void open(const QString &listMatchID = QString());
    // Starts the refresh: a fetch now, then one 5 s after each answer or failure while the chat is open.
    void startRefresh();
    // Ends the refresh; an answer still on its way is ignored.
    void stopRefresh();

    void getChatMessages();
    // A push says a message is waiting: fetch now rather than at the refresh's next step (after the fetch
    // on its way, when one is). False when no conversation refreshes.
    bool fetchNow();
    // "Send" and the return key: the text of the input field.
    void sendMessage(const QString &text);
    // Sends a refused message again.
    void resend(quint64 id);

private:
    void getMessagesSuccess(quint64 run, const HttpResponse &response);
    void getMessagesFailed(quint64 run, const HttpError &error);
    void post(quint64 id);
    void messageSuccess(quint64 id, const ChatMessage &message, const HttpResponse &response);
    void messageFailed(quint64 id, const QString &why);
    [[nodiscard]] bool chatIsCurrent() const;
    void scheduleFetch();
    void refreshStep();
    // The counter of the chat's match (in myMatches when shared, and currMatch); true when the list's rose.
    bool raiseCounter(int counter);
    void countSentMessage(const QString &partnerID);
    RunLoop &m_loop;
    const Navigator &m_navigator;
    MemberLists &m_member;
    MatchService &m_service;
    Persistence &m_persistence;
    Analytics &m_analytics;
    DeviceRegistration &m_device;
    QList<ChatMessage> m_messagesArray;
    QList<Outgoing> m_outbox;
    QString m_listMatchID;
    bool m_refreshing = false;
    bool m_fetching = false; // a fetch of this run is on its way
    bool m_fetchAgain = false; // a push came while it was: fetch again at its answer
    quint64 m_run = 0; // the refresh chain answers belong to
    quint64 m_nextOutgoing = 0;
};

} // namespace vk
