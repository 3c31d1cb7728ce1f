// Message pushes: the open conversation or the match poll fetches at once.
#include "app/chat/MessagePushes.h"

#include "app/chat/ChatConversation.h"
#include "app/chat/MatchList.h"
#include "app/model/MemberLists.h"
#include "app/model/Session.h"
#include "platform/services/PushClient.h"

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcChat)

namespace vk {

namespace {
// The title the match service gives a message push, followed by the sender's nickname.
const QString kMessageTitle = QStringLiteral("Ny melding fra ");
} // namespace

MessagePushes::MessagePushes(PushClient &push, const Session &session, const MemberLists &member,
    ChatConversation &conversation, MatchList &matches)
    : m_push(push)
    , m_session(session)
    , m_member(member)
    , m_conversation(conversation)
    , m_matches(matches)
{
    m_connection
        = push.notificationReceived.connect([this](const QJsonObject &n) { notificationReceived(n); });
}

MessagePushes::~MessagePushes()
{
    m_push.notificationReceived.disconnect(m_connection);
}

void MessagePushes::notificationReceived(const QJsonObject &notification)
{
    if (!m_session.isLoggedIn)
        return;
    const QString title = notification.value(QStringLiteral("title")).toString();
    if (!title.startsWith(kMessageTitle))
        return;
    const QJsonObject payload = notification.value(QStringLiteral("payload")).toObject();
    if (isFromOpenChat(payload) && m_conversation.fetchNow()) {
        qCInfo(lcChat) << "message push: the open conversation fetches now";
        return;
    }
    if (m_matches.pollNow())
        qCInfo(lcChat) << "message push: the match poll runs now";
}

bool MessagePushes::isFromOpenChat(const QJsonObject &payload) const
{
    const QString partner = m_member.currChatUserID;
    if (partner.isEmpty())
        return false;
    // The service names the sender by id; a push without one is matched by the sender's nickname.
    const QString fromId = payload.value(QStringLiteral("fromid")).toString();
    if (!fromId.isEmpty())
        return fromId == partner;
    const QString fromUser = payload.value(QStringLiteral("fromuser")).toString();
    return !fromUser.isEmpty() && fromUser == m_member.currMatch.displayName;
}

} // namespace vk
