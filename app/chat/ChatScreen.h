// The chat screen: opened from the match screen or from a cell of "Mine Matcher", laid out above the
// keyboard, the conversation as bubbles, and closing it again.
#pragma once

#include "app/chat/MatchPicture.h"
#include "app/shell/ScreenKit.h"
#include "platform/core/Signal.h"
#include "platform/ui/Geometry.h"

#include <QHash>
#include <QSizeF>
#include <QString>
#include <memory>

namespace vk {

class Analytics;
class Button;
class ChatConversation;
class DeviceRegistration;
class MatchService;
class Navigator;
class Persistence;
class RunLoop;
class ScrollView;
class TextField;
class View;
struct MemberLists;
struct Settings;

class ChatScreen final
{
public:
    ChatScreen(ScreenKit screen, RunLoop &loop, Navigator &navigator, MemberLists &member,
        Persistence &persistence, MatchService &service, const Settings &settings, Analytics &analytics,
        DeviceRegistration &device);
    ~ChatScreen();

    // A chat opened: the member reads its messages now.
    Signal<> opened;
    // The chat of a match of "Mine Matcher" opens: that match's messages are read.
    Signal<const QString &> matchRead;
    // The chat starts sliding in over "Mine Matcher", or back off it.
    Signal<> slidingOverGrid;
    Signal<> slidingOffGrid;
    // The chat opened from the match screen has slid in over it.
    Signal<> coveredMatchScreen;
    // The member asked for the partner's profile.
    Signal<> partnerProfileAsked;

    [[nodiscard]] ChatConversation &conversation() const { return *m_conversation; }

    // From the match screen's "Send melding nå": currChatUserID, currMatchName and currMatch are set.
    void showChatFromMatch();
    // From a cell of the grid: the chat of that match of myMatches.
    void gotoChatFromMatches(const QString &matchID);

    // Lays the message area and the input row out above the keyboard and starts the refresh.
    void setUpChatView(const QRectF &keyboardFrame);
    // Redraws every bubble from the conversation and scrolls to the last one.
    void populateMessages();
    void sendMessage();

    // Back to the grid (opened from the grid).
    void goBackFromChatView();
    // Closes the chat opened from the match screen.
    void closeChatView(const Ref<View> &button = {});
    // The message field takes the keyboard again (a view over the chat went away).
    void resumeTyping();

private:
    enum class Entry { FromMatch, FromGrid };
    void showChatFromMatches();
    void observeKeyboard(const char *handler);
    void buildScreen(Entry entry, const QPointF &origin);
    void buildHeader(Entry entry);
    void buildInputRow();
    [[nodiscard]] double addBubble(const QString &text, bool own, bool failed, double y);
    void clearChatView();

    ScreenKit m_screen;
    RunLoop &m_loop;
    Navigator &m_navigator;
    MemberLists &m_member;
    Persistence &m_persistence;
    MatchPicture m_pictures;
    std::unique_ptr<ChatConversation> m_conversation;
    Ref<View> m_chatView;
    Ref<ScrollView> m_chatScrollView;
    Ref<TextField> m_chatMessageText;
    Ref<Button> m_sendChatMessageButton;
    int m_keyboardObserver = 0;
    QHash<QString, QSizeF> m_bubbleSizes; // text → measured size at the screen's bubble width
};

} // namespace vk
