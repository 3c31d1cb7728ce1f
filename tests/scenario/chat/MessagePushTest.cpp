// "Ny melding fra …" pushes: the open conversation with the sender fetches at once, another match's
// message runs the match poll at once, and the timed refresh and poll go on as before.
#include "ChatApp.h"

#include <gtest/gtest.h>

using namespace vk;
using namespace vk::test;

namespace {
// Match 1 (member 1, "Navn1") and match 2; the chat of match 1 is open and its first fetch answered.
std::unique_ptr<AppHarness> appInChat()
{
    auto app = chatApp({ match(1, 2), match(2) });
    app->answer(Endpoint::GetMyMatches, matchesAnswer({ match(1, 2), match(2) }));
    openChatFromGrid(*app, 0);
    app->answer(Endpoint::GetChatMessages, "[]");
    return app;
}

void push(AppHarness &app, const QString &title, const QJsonObject &payload)
{
    app.push().notificationReceived(QJsonObject { { QStringLiteral("title"), title },
        { QStringLiteral("alert"), title }, { QStringLiteral("payload"), payload } });
}

QJsonObject from(const QString &id, const QString &name)
{
    QJsonObject payload { { QStringLiteral("touser"), QStringLiteral("42") } };
    if (!id.isEmpty())
        payload.insert(QStringLiteral("fromid"), id);
    if (!name.isEmpty())
        payload.insert(QStringLiteral("fromuser"), name);
    return payload;
}

int fetches(AppHarness &app)
{
    return app.requestCount(Endpoint::GetChatMessages);
}

int polls(AppHarness &app)
{
    return app.requestCount(Endpoint::GetMyMatches);
}
} // namespace

TEST(MessagePush, TheOpenChatsPartnersMessageIsFetchedAtOnceAndTheRefreshGoesOn)
{
    // The match service names the sender by id; a push without one by the sender's nickname.
    for (const QJsonObject &payload :
        { from(QStringLiteral("1"), QStringLiteral("Navn1")), from(QString(), QStringLiteral("Navn1")) }) {
        auto app = appInChat();
        ASSERT_EQ(fetches(*app), 1);
        app->advance(1);
        push(*app, QStringLiteral("Ny melding fra Navn1"), payload);
        EXPECT_EQ(fetches(*app), 2) << "fetched without waiting for the refresh";
        EXPECT_EQ(polls(*app), 1) << "the conversation brings it; the match poll waits";
        app->answer(Endpoint::GetChatMessages, messagesAnswer({ messageObject("1", "42", 3, "Hei") }));
        ASSERT_EQ(app->vc().chat().conversation().messagesArray().size(), 1);
        EXPECT_EQ(app->member().myMatches.at(0).counter, 3);

        // The refresh goes on from this answer, one chain: one fetch 5 s later, not two.
        app->advance(4.9);
        EXPECT_EQ(fetches(*app), 2);
        app->advance(0.2);
        EXPECT_EQ(fetches(*app), 3);
    }
}

TEST(MessagePush, APushWhileAFetchIsOnItsWayFetchesAgainAtItsAnswer)
{
    auto app = appInChat();
    app->advance(5.1);
    ASSERT_EQ(fetches(*app), 2);
    push(*app, QStringLiteral("Ny melding fra Navn1"), from(QStringLiteral("1"), QStringLiteral("Navn1")));
    EXPECT_EQ(fetches(*app), 2) << "one fetch on its way at a time";
    // That fetch may have left the service before the message came: the next one follows at once.
    app->answer(Endpoint::GetChatMessages, "[]");
    EXPECT_EQ(fetches(*app), 3);
    app->answer(Endpoint::GetChatMessages, messagesAnswer({ messageObject("1", "42", 3, "Hei") }));
    EXPECT_EQ(app->vc().chat().conversation().messagesArray().size(), 1);
    app->advance(5.1);
    EXPECT_EQ(fetches(*app), 4);
}

TEST(MessagePush, AnotherMatchsMessageRunsTheMatchPollAtOnceForItsBadge)
{
    auto app = appInChat();
    app->advance(3);
    ASSERT_EQ(polls(*app), 1);
    push(*app, QStringLiteral("Ny melding fra Navn2"), from(QStringLiteral("2"), QStringLiteral("Navn2")));
    EXPECT_EQ(polls(*app), 2) << "the poll runs now, not 15 s after its last step";
    EXPECT_EQ(fetches(*app), 1) << "the open conversation is not the sender's";
    app->answer(Endpoint::GetMyMatches, matchesAnswer({ match(1, 2), match(2, 1) }));
    EXPECT_EQ(app->member().myMatches.at(1).newMessages, 1);

    // The poll goes on from that step, one chain.
    app->advance(14.9);
    EXPECT_EQ(polls(*app), 2);
    app->advance(0.2);
    EXPECT_EQ(polls(*app), 3);

    // A push while a step is on its way: the next step follows its answer at once.
    push(*app, QStringLiteral("Ny melding fra Navn2"), from(QStringLiteral("2"), QStringLiteral("Navn2")));
    EXPECT_EQ(polls(*app), 3);
    app->answer(Endpoint::GetMyMatches, matchesAnswer({ match(1, 2), match(2, 1) }));
    EXPECT_EQ(polls(*app), 4);
}

TEST(MessagePush, OtherPushesAndPushesAfterSigningOutFetchNothing)
{
    auto app = appInChat();
    push(*app, QStringLiteral("Ny match!"), from(QStringLiteral("1"), QStringLiteral("Navn1")));
    push(*app, QStringLiteral("Hei"), from(QStringLiteral("2"), QStringLiteral("Navn2")));
    EXPECT_EQ(fetches(*app), 1);
    EXPECT_EQ(polls(*app), 1);

    app->session().isLoggedIn = false;
    push(*app, QStringLiteral("Ny melding fra Navn1"), from(QStringLiteral("1"), QStringLiteral("Navn1")));
    push(*app, QStringLiteral("Ny melding fra Navn2"), from(QStringLiteral("2"), QStringLiteral("Navn2")));
    EXPECT_EQ(fetches(*app), 1);
    EXPECT_EQ(polls(*app), 1);
}
