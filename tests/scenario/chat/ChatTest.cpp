// The chat: opening it, the refresh, bubbles, sending and the escaped form on the wire, closing it.
#include "ChatApp.h"

#include "app/matching/MatchScreen.h"
#include "app/shell/Palette.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"

#include <gtest/gtest.h>

using namespace vk;
using namespace vk::test;

namespace {
// Match 1 (member 1, "Navn1", 2 messages so far) and match 2; the chat of match 1 is open and its first
// fetch is pending.
std::unique_ptr<AppHarness> appInChat(QSizeF screen = { 375, 667 }, double keyboard = 0)
{
    auto app = chatApp({ match(1, 2), match(2) }, screen);
    app->answer(Endpoint::GetMyMatches, matchesAnswer({ match(1, 2), match(2) }));
    app->screen().setKeyboardHeight(keyboard);
    openChatFromGrid(*app, 0);
    return app;
}

std::vector<Ref<TextView>> bubbles(AppHarness &app)
{
    std::vector<Ref<TextView>> list;
    for (const Ref<View> &v : app.find<ScrollView>(QStringLiteral("chatScrollView")).subviews()) {
        if (auto bubble = std::dynamic_pointer_cast<TextView>(v))
            list.push_back(bubble);
    }
    return list;
}

int fetches(AppHarness &app)
{
    return app.requestCount(Endpoint::GetChatMessages);
}

void typeAndSend(AppHarness &app, const QString &text)
{
    ASSERT_TRUE(app.type(QStringLiteral("chatMessageText"), text));
    ASSERT_TRUE(app.tap(QStringLiteral("sendChatMessageButton")));
}
} // namespace

TEST(ChatOpening, FromTheGridTheChatIsTheListsMatchAboveTheKeyboard)
{
    auto app = chatApp({ match(1, 2, 1), match(2) });
    app->screen().setKeyboardHeight(216);
    openChatFromGrid(*app, 0);
    MemberLists &s = app->member();
    EXPECT_EQ(app->section(), QStringLiteral("chatFromMatches"));
    EXPECT_EQ(s.currChatUserID, QStringLiteral("1"));
    EXPECT_EQ(s.currMatch.matchID, QStringLiteral("m1"));
    EXPECT_EQ(s.myMatches.at(0).newMessages, 0);
    EXPECT_EQ(storedMatches(*app).at(0).newMessages, 0);
    EXPECT_EQ(app->find<View>(QStringLiteral("chatView")).frame().x(), 0);
    EXPECT_EQ(app->find<View>(QStringLiteral("myMatchesView")).frame().x(), -375);

    const auto area = std::dynamic_pointer_cast<ScrollView>(app->find(QStringLiteral("chatScrollView")));
    ASSERT_TRUE(area);
    EXPECT_EQ(area->frame(), QRectF(0, 70, 375, 667 - 216 - 126));
    EXPECT_EQ(app->find(QStringLiteral("chatMessageText"))->frame(), QRectF(8, 403, 289, 40));
    EXPECT_EQ(app->find(QStringLiteral("sendChatMessageButton"))->frame(), QRectF(305, 403, 60, 40));
    EXPECT_TRUE(app->find<TextField>(QStringLiteral("chatMessageText")).isFirstResponder());
    const auto fetch = app->pending(Endpoint::GetChatMessages);
    ASSERT_TRUE(fetch);
    EXPECT_EQ(fetch->request.url.query(), QStringLiteral("fromid=42&toid=1&matchid=m1"));

    // The header: the partner's picture 45 points left of the centred title, and the button to the profile.
    const Ref<View> picture = app->find(QStringLiteral("chatPartnerPicture"));
    EXPECT_EQ(picture->frame().y(), 20);
    EXPECT_LT(picture->frame().x(), 375 / 2.0 - 45 - 10);
    ASSERT_TRUE(app->tap(QStringLiteral("chatProfileButton")));
    EXPECT_EQ(
        app->pending(Endpoint::GetMatchProfile)->queryValue(QStringLiteral("userid")), QStringLiteral("1"));
}

TEST(ChatOpening, ClosingThePartnersProfileGivesTheMessageFieldTheKeyboardAgain)
{
    auto app = appInChat();
    ASSERT_TRUE(app->tap(QStringLiteral("chatProfileButton")));
    app->answer(Endpoint::GetMatchProfile,
        R"({"userInfo":[{"userID":"1","displayName":"Navn1","profilePic":"http://www.vakonett.test","infoText":"Hei","images":"","age":"20","lat":"59.9139","lon":"10.7522"}]})");
    app->advance(0.4);
    ASSERT_TRUE(app->find(QStringLiteral("matchProfileView")));
    ASSERT_FALSE(app->find<TextField>(QStringLiteral("chatMessageText")).isFirstResponder());
    ASSERT_TRUE(app->tap(QStringLiteral("closeMatchProfileButton")));
    app->advance(0.4);
    EXPECT_FALSE(app->find(QStringLiteral("matchProfileView")));
    EXPECT_TRUE(app->find<TextField>(QStringLiteral("chatMessageText")).isFirstResponder());
}

TEST(ChatOpening, FromTheMatchScreenTheMatchScreenGoesOnceTheChatCovers)
{
    auto app = chatApp({});
    VSUser candidate;
    candidate.userID = QStringLiteral("7");
    candidate.displayName = QStringLiteral("Ola");
    candidate.profilePic = QStringLiteral("http://match.test/php/images/p7.jpg");
    app->matchScreen().showMatchScreen(candidate);
    app->advance(0.4);
    ASSERT_TRUE(app->tap(QStringLiteral("sendMessageNowButton")));
    EXPECT_EQ(app->section(), QStringLiteral("chatFromMatch"));
    app->advance(0.4);
    EXPECT_FALSE(app->find(QStringLiteral("matchView")));
    EXPECT_EQ(
        app->pending(Endpoint::GetChatMessages)->queryValue(QStringLiteral("toid")), QStringLiteral("7"));
    EXPECT_TRUE(app->findText(QStringLiteral("Ola")));

    ASSERT_TRUE(app->tap(QStringLiteral("closeChatButton")));
    EXPECT_EQ(app->section(), QStringLiteral("matches"));
    app->answer(Endpoint::GetChatMessages, "[]");
    app->advance(20);
    EXPECT_EQ(fetches(*app), 1) << "the answer after closing ends the refresh";
    EXPECT_FALSE(app->find(QStringLiteral("chatView")));
}

TEST(ChatRefresh, AnEmptyConversationKeepsRefreshingAndAFailedFetchDoesNotEndIt)
{
    auto app = appInChat();
    app->answer(Endpoint::GetChatMessages, "[]");
    EXPECT_TRUE(bubbles(*app).empty());
    app->advance(5.1);
    EXPECT_EQ(fetches(*app), 2);
    app->fail(Endpoint::GetChatMessages);
    app->advance(5.1);
    EXPECT_EQ(fetches(*app), 3) << "a lost answer does not freeze an open chat";
    app->answer(Endpoint::GetChatMessages, "not json");
    app->advance(5.1);
    EXPECT_EQ(fetches(*app), 4);
}

TEST(ChatRefresh, LeavingTheChatForTheGridStopsTheFetches)
{
    auto app = appInChat();
    app->answer(Endpoint::GetChatMessages, "[]");
    app->advance(5.1);
    ASSERT_EQ(fetches(*app), 2);
    ASSERT_TRUE(app->tap(QStringLiteral("chatBackArea")));
    app->advance(0.4);
    EXPECT_FALSE(app->find(QStringLiteral("chatView")));
    EXPECT_EQ(app->find<View>(QStringLiteral("myMatchesView")).frame().x(), 0);
    app->answer(Endpoint::GetChatMessages, messagesAnswer({ messageObject("1", "42", 9, "late") }));
    app->advance(30);
    EXPECT_EQ(fetches(*app), 2);
    EXPECT_EQ(app->member().myMatches.at(0).counter, 2) << "an answer after leaving is ignored";
}

TEST(ChatBubbles, TwoMessagesArePlacedColouredAndScrolledToTheEnd)
{
    auto app = appInChat();
    app->answer(Endpoint::GetChatMessages,
        messagesAnswer({ messageObject("1", "42", 1, "Hei Kari, hvordan g\\345r det?"),
            messageObject("42", "1", 2, "Bra! \\ud83d\\ude00") }));
    const auto list = bubbles(*app);
    ASSERT_EQ(list.size(), 2u);
    const Ref<TextView> &theirs = list.at(0);
    const Ref<TextView> &mine = list.at(1);
    const double A = app->find<ScrollView>(QStringLiteral("chatScrollView")).frame().height();
    EXPECT_EQ(theirs->text(), QStringLiteral("Hei Kari, hvordan går det?"));
    EXPECT_EQ(theirs->frame().topLeft(), QPointF(8, A + 8));
    EXPECT_EQ(theirs->backgroundColor(), QColor(0xE7, 0xE7, 0xE7));
    EXPECT_EQ(theirs->textColor(), QColor(Qt::black));
    EXPECT_EQ(mine->text(), QStringLiteral("Bra! 😀"));
    EXPECT_EQ(mine->frame().right(), 375 - 8);
    EXPECT_EQ(mine->frame().y(), theirs->frame().bottom() + 10);
    EXPECT_EQ(mine->backgroundColor(), palette::ownBubble());
    EXPECT_EQ(mine->textColor(), QColor(Qt::white));
    EXPECT_EQ(mine->cornerRadius(), 15);
    const double end
        = mine->frame().bottom() + 2; // y after the last bubble: its bottom + 10, less the 8 on top
    const auto area = std::dynamic_pointer_cast<ScrollView>(app->find(QStringLiteral("chatScrollView")));
    EXPECT_EQ(area->contentSize(), QSizeF(375, end));
    app->advance(1);
    EXPECT_EQ(area->contentOffset().y(), end + 10 - A);
    EXPECT_EQ(app->member().myMatches.at(0).counter, 2);
    EXPECT_EQ(storedMatches(*app).at(0).counter, 2) << "read messages are not news after a crash";
}

TEST(ChatBubbles, AOneCharacterBubbleIsFortyWideAndALongOneWraps)
{
    auto app = appInChat({ 320, 568 });
    app->answer(Endpoint::GetChatMessages,
        messagesAnswer(
            { messageObject("1", "42", 1, "k"), messageObject("1", "42", 2, QByteArray(400, 'a')) }));
    const auto list = bubbles(*app);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list.at(0)->frame().width(), 40);
    EXPECT_LE(list.at(1)->frame().width(), 320 - 30);
    EXPECT_GT(list.at(1)->frame().height(), 60);
}

TEST(ChatSending, TheTextGoesOutEscapedCountedAndPushedOnceTheServiceHasIt)
{
    auto app = appInChat();
    app->answer(Endpoint::GetChatMessages, "[]");
    const QString text = QStringLiteral("Hei på deg – ø 😀 \\ ok");
    typeAndSend(*app, text);
    EXPECT_EQ(app->find<TextField>(QStringLiteral("chatMessageText")).text(), QString());
    ASSERT_EQ(bubbles(*app).size(), 1u);
    EXPECT_EQ(bubbles(*app).at(0)->text(), text);
    const auto request = app->pending(Endpoint::SendMessage);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->field(QStringLiteral("fromid")), QStringLiteral("42"));
    EXPECT_EQ(request->field(QStringLiteral("toid")), QStringLiteral("1"));
    EXPECT_EQ(request->field(QStringLiteral("message")),
        QStringLiteral("Hei p\\345 deg \\u2013 \\370 \\ud83d\\ude00 \\134 ok"));
    EXPECT_EQ(app->requestCount(Endpoint::SendPush), 0) << "nothing is pushed before the service has it";
    EXPECT_EQ(app->analytics().events().count(QStringLiteral("Message sent")), 1);

    app->answer(Endpoint::SendMessage, "SUCCESS");
    EXPECT_EQ(app->member().myMatches.at(0).counter, 3);
    EXPECT_EQ(storedMatches(*app).at(0).counter, 3);
    const auto push = app->pending(Endpoint::SendPush);
    ASSERT_TRUE(push);
    EXPECT_EQ(push->queryValue(QStringLiteral("fromuser")), QStringLiteral("Kari"));
    EXPECT_EQ(push->queryValue(QStringLiteral("touser")), QStringLiteral("1"));
    EXPECT_EQ(push->queryValue(QStringLiteral("title")), QStringLiteral("Ny melding fra Kari"));
    EXPECT_EQ(push->queryValue(QStringLiteral("msg")), QStringLiteral("Ny melding fra Kari"));
    EXPECT_EQ(push->queryValue(QStringLiteral("pushMode")), QStringLiteral("debug"));

    // The service's copy comes back escaped and reads as typed.
    app->advance(5.1);
    app->answer(
        Endpoint::GetChatMessages, messagesAnswer({ messageObject("42", "1", 3, ChatCodec::escape(text)) }));
    ASSERT_EQ(bubbles(*app).size(), 1u);
    EXPECT_EQ(bubbles(*app).at(0)->text(), text);
}

TEST(ChatSending, AnEmptySendOnlyLogsTheEvent)
{
    auto app = appInChat();
    ASSERT_TRUE(app->tap(QStringLiteral("sendChatMessageButton")));
    EXPECT_EQ(app->analytics().events().count(QStringLiteral("Message sent")), 1);
    EXPECT_EQ(app->requestCount(Endpoint::SendMessage), 0);
    EXPECT_EQ(app->requestCount(Endpoint::SendPush), 0);
}

TEST(ChatSending, ARefusedMessageIsMarkedNotSentAndCanBeSentAgain)
{
    const struct
    {
        const char *what;
        bool noAnswer;
        int status;
    } cases[] = { { "no answer", true, 0 }, { "refused", false, 404 } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        auto app = appInChat();
        app->answer(Endpoint::GetChatMessages, "[]");
        typeAndSend(*app, QStringLiteral("Hallo"));
        if (c.noAnswer)
            app->fail(Endpoint::SendMessage);
        else
            app->answer(Endpoint::SendMessage, "ingen match mellom disse brukerne", c.status);
        EXPECT_EQ(app->requestCount(Endpoint::SendPush), 0);
        EXPECT_EQ(app->member().myMatches.at(0).counter, 2);
        ASSERT_TRUE(app->findText(QStringLiteral("Ikke sendt. Trykk for å sende på nytt.")));

        // A refresh does not take the unsent text away.
        app->advance(5.1);
        app->answer(Endpoint::GetChatMessages, messagesAnswer({ messageObject("1", "42", 1, "Hei") }));
        ASSERT_EQ(bubbles(*app).size(), 2u);
        const Ref<TextView> unsent = bubbles(*app).at(1);
        EXPECT_EQ(unsent->text(), QStringLiteral("Hallo"));
        // Marked by a red outline and an icon on its line, but not faded: white on half-clear blue is
        // unreadable.
        EXPECT_EQ(unsent->alpha(), 1.0);
        EXPECT_EQ(unsent->borderWidth(), 2);
        EXPECT_EQ(unsent->borderColor(), palette::warningRed());
        const auto icon = std::dynamic_pointer_cast<Label>(app->find(QStringLiteral("resendMessageIcon")));
        ASSERT_TRUE(icon);
        EXPECT_EQ(icon->superview(), app->find(QStringLiteral("resendMessageButton")).get());

        ASSERT_TRUE(app->tapText(QStringLiteral("Ikke sendt. Trykk for å sende på nytt.")));
        EXPECT_FALSE(app->findText(QStringLiteral("Ikke sendt. Trykk for å sende på nytt.")));
        app->answer(Endpoint::SendMessage, "SUCCESS");
        EXPECT_EQ(app->requestCount(Endpoint::SendPush), 1);
        EXPECT_EQ(app->member().myMatches.at(0).counter, 3);
    }
}

TEST(ChatCounters, TheCountersTheChatLearnsReachTheListSoThePollReportsNothingRead)
{
    auto app = appInChat();
    app->answer(Endpoint::GetChatMessages,
        messagesAnswer({ messageObject("1", "42", 3, "a"), messageObject("1", "42", 4, "b") }));
    EXPECT_EQ(app->member().myMatches.at(0).counter, 4);
    EXPECT_EQ(app->member().currMatch.counter, 4);
    app->advance(15);
    app->answer(Endpoint::GetMyMatches, matchesAnswer({ match(1, 4), match(2) }));
    EXPECT_FALSE(app->matchList().hasNewMessages());
    EXPECT_EQ(app->member().myMatches.at(0).newMessages, 0);
}
