// The conversation of the open chat.
#include "app/chat/ChatConversation.h"

#include "app/chat/ChatCodec.h"
#include "app/model/Persistence.h"
#include "app/push/DeviceRegistration.h"
#include "app/service/MatchService.h"
#include "app/shell/Navigator.h"
#include "platform/core/RunLoop.h"
#include "platform/services/Analytics.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcChat, "vk.chat")

namespace vk {

namespace {
const QString kFetchName = QStringLiteral("getChatMessages");
constexpr double kRefreshInterval = 5.0;

bool accepted(const HttpResponse &response)
{
    return response.status >= 200 && response.status < 300;
}
} // namespace

void ChatConversation::open(const QString &listMatchID)
{
    stopRefresh();
    m_listMatchID = listMatchID;
    m_messagesArray.clear();
    m_outbox.clear();
}

void ChatConversation::startRefresh()
{
    stopRefresh();
    m_refreshing = true;
    getChatMessages();
}

void ChatConversation::stopRefresh()
{
    m_refreshing = false;
    m_fetching = false;
    m_fetchAgain = false;
    ++m_run;
    m_loop.cancelNamed(kFetchName);
}

bool ChatConversation::chatIsCurrent() const
{
    return m_refreshing
        && (m_navigator.isIn(Section::ChatFromMatch) || m_navigator.isIn(Section::ChatFromMatches));
}

void ChatConversation::scheduleFetch()
{
    if (std::exchange(m_fetchAgain, false)) {
        getChatMessages();
        return;
    }
    m_loop.afterNamed(kFetchName, kRefreshInterval, [this] { refreshStep(); });
}

void ChatConversation::refreshStep()
{
    // Logged so that a run can tell a message the refresh brought from one a push brought.
    qCInfo(lcChat) << "refresh: the conversation fetches after 5 s";
    getChatMessages();
}

bool ChatConversation::fetchNow()
{
    if (!m_refreshing)
        return false;
    if (m_fetching) {
        m_fetchAgain = true;
        return true;
    }
    m_loop.cancelNamed(kFetchName);
    getChatMessages();
    return true;
}

void ChatConversation::getChatMessages()
{
    if (!m_refreshing)
        return;
    m_fetching = true;
    const MemberLists &s = m_member;
    const quint64 run = m_run;
    m_service.send(
        Endpoint::GetChatMessages, { s.myUser.userID, s.currChatUserID, s.currMatch.matchID },
        [this, run](const HttpResponse &r) { getMessagesSuccess(run, r); },
        [this, run](const HttpError &e) { getMessagesFailed(run, e); });
}

void ChatConversation::getMessagesSuccess(quint64 run, const HttpResponse &response)
{
    if (run != m_run)
        return; // a chat closed or opened again since
    m_fetching = false;
    if (!chatIsCurrent()) {
        qCInfo(lcChat) << "don't get chat messages";
        m_refreshing = false;
        return;
    }
    scheduleFetch();
    const QList<ChatMessage> messages = ChatCodec::decodeMessages(response.body);
    // An empty answer leaves the screen as it is: messages sent since the last fetch stay.
    if (messages.isEmpty())
        return changed();
    m_messagesArray = messages;
    bool raised = false;
    for (const ChatMessage &m : messages)
        raised = raiseCounter(m.counter) || raised;
    // Stored now, so a start after a crash does not report what the member has read as new.
    if (raised)
        m_persistence.saveMyMatchesArray();
    changed();
}

void ChatConversation::getMessagesFailed(quint64 run, const HttpError &error)
{
    if (run != m_run)
        return;
    m_fetching = false;
    qCInfo(lcChat) << "chat fetch failed:" << error.message;
    // One lost answer must not freeze an open chat: try again at the usual pace.
    if (chatIsCurrent())
        scheduleFetch();
    else
        m_refreshing = false;
}

bool ChatConversation::raiseCounter(int counter)
{
    MemberLists &s = m_member;
    if (s.currMatch.counter < counter)
        s.currMatch.counter = counter;
    if (m_listMatchID.isNull())
        return false;
    bool raised = false;
    for (MyMatch &m : s.myMatches) {
        if (m.matchID == m_listMatchID && m.counter < counter) {
            m.counter = counter;
            raised = true;
        }
    }
    return raised;
}

void ChatConversation::sendMessage(const QString &text)
{
    m_analytics.track(QStringLiteral("Message sent"));
    if (text.isEmpty())
        return;
    const MemberLists &s = m_member;
    Outgoing outgoing;
    outgoing.id = ++m_nextOutgoing;
    outgoing.message = ChatMessage { s.myUser.userID, s.currChatUserID, text, 0 };
    m_outbox.append(outgoing);
    changed();
    post(outgoing.id);
}

void ChatConversation::resend(quint64 id)
{
    for (Outgoing &o : m_outbox) {
        if (o.id == id && o.failed) {
            o.failed = false;
            changed();
            post(id);
            return;
        }
    }
}

void ChatConversation::post(quint64 id)
{
    const auto it
        = std::find_if(m_outbox.cbegin(), m_outbox.cend(), [id](const Outgoing &o) { return o.id == id; });
    if (it == m_outbox.cend())
        return;
    const ChatMessage message = it->message;
    MatchService::Call call;
    call.fields = { { QStringLiteral("fromid"), message.fromID }, { QStringLiteral("toid"), message.toID },
        { QStringLiteral("message"), QString::fromLatin1(ChatCodec::escape(message.msg)) } };
    m_service.send(
        Endpoint::SendMessage, call,
        [this, id, message](const HttpResponse &r) { messageSuccess(id, message, r); },
        [this, id](const HttpError &e) { messageFailed(id, e.message); });
}

void ChatConversation::messageSuccess(quint64 id, const ChatMessage &message, const HttpResponse &response)
{
    if (!accepted(response)) {
        return messageFailed(
            id, QStringLiteral("answer %1: %2").arg(response.status).arg(response.text().left(200)));
    }
    qCInfo(lcChat).noquote() << "message sent:" << response.text().left(200);
    // Counted and pushed even when the chat was closed meanwhile: the service has the message.
    countSentMessage(message.toID);
    const QString me = m_member.myUser.displayName;
    const QString title = QStringLiteral("Ny melding fra %1").arg(me);
    m_device.sendPush(me, message.toID, title, title);
    const auto it
        = std::find_if(m_outbox.begin(), m_outbox.end(), [id](const Outgoing &o) { return o.id == id; });
    if (it == m_outbox.end())
        return;
    m_outbox.erase(it);
    m_messagesArray.append(message);
    changed();
}

void ChatConversation::messageFailed(quint64 id, const QString &why)
{
    qCInfo(lcChat).noquote() << "Failed to send message:" << why;
    for (Outgoing &o : m_outbox) {
        if (o.id == id)
            o.failed = true;
    }
    changed();
}

void ChatConversation::countSentMessage(const QString &partnerID)
{
    // The service counts the sent message too, so the next poll does not report it as new. A match the
    // match screen added has no partner id of its own yet; its two member ids name the partner.
    MemberLists &s = m_member;
    const QString &me = s.myUser.userID;
    for (MyMatch &m : s.myMatches) {
        const QString partner = !m.userID.isEmpty() ? m.userID : (m.userID2 == me ? m.userID1 : m.userID2);
        if (partner != partnerID)
            continue;
        ++m.counter;
        if (m.matchID == s.currMatch.matchID)
            s.currMatch.counter = m.counter;
        break;
    }
    m_persistence.saveMyMatchesArray();
}

} // namespace vk
