// Likes and dislikes, the like answer, the match screen, the add-match answer, and verdicts sent again.
#include "MatchingApp.h"

#include "app/matching/MatchScreen.h"
#include "app/matching/Verdicts.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

#include <gtest/gtest.h>

using namespace vk;
using namespace vk::test;

namespace {
// A signed-in app whose cards are filled from the given number of candidates, 3 unless stated.
std::unique_ptr<AppHarness> appWithCards(int count = 3)
{
    auto app = matchingApp();
    searchFromOslo(*app, candidates(count));
    return app;
}

void likeFront(AppHarness &app)
{
    // Only the tap: the like's request is left unanswered, so each test decides how it ends.
    ASSERT_TRUE(app.tap(cardViews(app, frontCard(app)).likeButton));
}
} // namespace

TEST(Verdicts, AVerdictIsStoredBeforeItsRequest)
{
    auto app = appWithCards();
    ASSERT_TRUE(app->tap(QStringLiteral("dislikeButton2")));
    // The dislike is in memory and in the store while its request is still pending, so a stop
    // before the answer keeps it.
    ASSERT_EQ(app->member().dislikesArray.size(), 1);
    EXPECT_EQ(app->member().dislikesArray.first(),
        (ViewedUser { QStringLiteral("100"), QStringLiteral("dislike") }));
    EXPECT_FALSE(app->prefs().dataValue(keys::dislikes)->isEmpty());
    const auto request = app->pending(Endpoint::AddDislike);
    ASSERT_TRUE(request);
    // The query names the member as fromid and the disliked candidate as toid.
    EXPECT_EQ(request->request.url.query(), QStringLiteral("fromid=42&toid=100"));
}

TEST(Verdicts, OnlyExactlyIsmatchIsAMatch)
{
    // Only the exact lowercase "ismatch" counts; capitals, a trailing space or an empty answer are
    // no match.
    const struct
    {
        QByteArray answer;
        bool match;
    } cases[] = { { "ismatch", true }, { "ISMATCH", false }, { "ismatch ", false }, { "", false } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.answer.toStdString());
        auto app = appWithCards();
        likeFront(*app);
        // The liked card stays fully visible until the answer comes.
        EXPECT_EQ(app->find<View>(QStringLiteral("pic2View")).alpha(), 1) << "a like waits for its answer";
        app->answer(Endpoint::AddLike, c.answer);
        app->advance(0.5);
        EXPECT_EQ(bool(app->find(QStringLiteral("matchView"))), c.match);
        // A match sends one AddMatch and one push; otherwise neither goes.
        EXPECT_EQ(app->requestCount(Endpoint::AddMatch), c.match ? 1 : 0);
        EXPECT_EQ(app->requestCount(Endpoint::SendPush), c.match ? 1 : 0);
        if (c.match) {
            EXPECT_TRUE(app->findText(QStringLiteral("Du og Navn100 er en match!")));
            const auto push = *app->pending(Endpoint::SendPush);
            EXPECT_EQ(push.queryValue(QStringLiteral("touser")), QStringLiteral("100"));
            EXPECT_EQ(push.queryValue(QStringLiteral("title")), QStringLiteral("Ny match!"));
            // The push goes to the liked candidate's id, and its message ends with the member's
            // own display name and a trailing space.
            EXPECT_EQ(
                push.queryValue(QStringLiteral("msg")), QStringLiteral("Du har blitt matchet med Kari! "));
            EXPECT_EQ(app->pending(Endpoint::AddMatch)->queryValue(QStringLiteral("userid2")),
                QStringLiteral("100"));
            ASSERT_TRUE(app->tap(QStringLiteral("closeMatchButton")));
            app->advance(0.4);
            EXPECT_FALSE(app->find(QStringLiteral("matchView")));
        }
        app->advance(1);
        // Whatever the answer, the liked card leaves once it is answered, leaving card 1 active.
        EXPECT_EQ(app->cards().activeView(), 1) << "the card went away after the answer";
    }
}

TEST(Verdicts, ALikesAnswerMatchesTheLikedMemberWhateverWasPressedSince)
{
    auto app = appWithCards();
    likeFront(*app); // member 100 on card 2
    // While the like waits for its answer, the member disapproves of the same card.
    ASSERT_TRUE(app->tap(QStringLiteral("dislikeButton2")));
    app->answer(Endpoint::AddLike, "ismatch");
    app->advance(0.5);
    EXPECT_TRUE(app->findText(QStringLiteral("Du og Navn100 er en match!")));
    EXPECT_EQ(app->pending(Endpoint::SendPush)->queryValue(QStringLiteral("touser")), QStringLiteral("100"));
    EXPECT_EQ(app->pending(Endpoint::AddMatch)->queryValue(QStringLiteral("userid2")), QStringLiteral("100"));
}

TEST(Verdicts, TheAddMatchAnswerFillsTheMatchList)
{
    struct Case
    {
        QString answer;
        int matches;
        QString currMatchID;
        QString currName;
    };
    // Five fields append a new match and make it current; a lone unknown id adds nothing and
    // leaves the name the like set; an id already in the list, alone or with more fields, selects
    // that record without adding one; an empty answer adds nothing.
    const Case cases[] = {
        { QStringLiteral("17,5,9,http://match.test/p.jpg,Kari"), 2, QStringLiteral("17"),
            QStringLiteral("Kari") },
        { QStringLiteral("17"), 1, QString(), QStringLiteral("Navn100") },
        { QStringLiteral("m1"), 1, QStringLiteral("m1"), QStringLiteral("Ola") },
        { QStringLiteral("m1,5,9"), 1, QStringLiteral("m1"), QStringLiteral("Ola") },
        { QString(), 1, QString(), QStringLiteral("Navn100") },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answer.toStdString());
        auto app = appWithCards();
        MyMatch existing;
        existing.matchID = QStringLiteral("m1");
        existing.displayName = QStringLiteral("Ola");
        app->member().myMatches = { existing };
        likeFront(*app);
        app->answer(Endpoint::AddLike, "ismatch");
        app->answer(Endpoint::AddMatch, c.answer.toUtf8());
        EXPECT_EQ(app->member().myMatches.size(), c.matches);
        EXPECT_EQ(app->member().currMatch.matchID, c.currMatchID);
        EXPECT_EQ(app->member().currMatch.displayName, c.currName);
    }
}

TEST(Verdicts, AFailedLikeIsSentAgainAfterARestartAndItsMatchIsShown)
{
    auto app = appWithCards();
    likeFront(*app);
    // The failed like stays in the unsent queue and in likesArray, so it is neither lost nor
    // offered again.
    app->fail(Endpoint::AddLike);
    ASSERT_EQ(app->verdicts().unsent().size(), 1);
    EXPECT_EQ(app->member().likesArray.size(), 1);

    // After the restart the queue is sent first; the user list is answered so the search can run,
    // then "ismatch" shows the match as if the like had gone out at once.
    restartApp(*app);
    const auto again = app->pending(Endpoint::AddLike);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->request.url.query(), QStringLiteral("fromid=42&toid=100"));
    app->answer(Endpoint::GetAllUsers, usersAnswer(candidates(3)));
    app->answer(Endpoint::AddLike, "ismatch");
    app->advance(0.5);
    EXPECT_TRUE(app->verdicts().unsent().isEmpty());
    EXPECT_TRUE(app->findText(QStringLiteral("Du og Navn100 er en match!")));
    EXPECT_EQ(app->pending(Endpoint::AddMatch)->queryValue(QStringLiteral("userid2")), QStringLiteral("100"));
}

TEST(Verdicts, UnsentVerdictsGoOutInOrderWhenTheNetworkIsBack)
{
    auto app = appWithCards(4);
    // The dislike of 100 fails first and, a second later, the like of 101, so the queue holds them
    // in that order.
    ASSERT_TRUE(app->tap(QStringLiteral("dislikeButton2"))); // 100
    app->fail(Endpoint::AddDislike);
    app->advance(1);
    likeFront(*app); // 101
    app->fail(Endpoint::AddLike);
    ASSERT_EQ(app->verdicts().unsent().size(), 2);
    // Going offline and back online sets off the resend.
    app->reachability().setReachable(false);
    app->reachability().setReachable(true);
    ASSERT_TRUE(app->pending(Endpoint::AddDislike));
    EXPECT_FALSE(app->pending(Endpoint::AddLike)) << "one at a time, oldest first";
    app->answer(Endpoint::AddDislike, "SUCCESS");
    ASSERT_TRUE(app->pending(Endpoint::AddLike));
    // An empty answer still counts as sent, and the stored queue is written back as an empty JSON
    // array.
    app->answer(Endpoint::AddLike, "");
    EXPECT_TRUE(app->verdicts().unsent().isEmpty());
    EXPECT_TRUE(
        app->prefs().textValue(keys::unsentVerdicts).value_or(QString()).contains(QLatin1String("[]")));
}

TEST(Verdicts, AVerdictOrAnswerWithoutACandidateChangesNothing)
{
    auto app = appWithCards(1); // card 1 stays empty
    // With one candidate the back card has none, so pressing its buttons stores no verdict and
    // sends nothing.
    app->press(QStringLiteral("likeButton1"));
    app->press(QStringLiteral("dislikeButton1"));
    EXPECT_TRUE(app->member().likesArray.isEmpty());
    EXPECT_TRUE(app->member().dislikesArray.isEmpty());
    EXPECT_EQ(app->requestCount(Endpoint::AddLike) + app->requestCount(Endpoint::AddDislike), 0);

    // A like whose answer finds the list emptied by a new search.
    likeFront(*app);
    // Clearing the list stands for a new search; the late "ismatch" then finds no candidate, and
    // neither the match screen nor AddMatch follows.
    app->member().searchMatchesArray.clear();
    app->answer(Endpoint::AddLike, "ismatch");
    EXPECT_FALSE(app->find(QStringLiteral("matchView")));
    EXPECT_EQ(app->requestCount(Endpoint::AddMatch), 0);
}

TEST(Verdicts, ADislikeWithTheFullProfileOpenDisablesTheCardsButtonsUntilTheRefill)
{
    auto app = appWithCards();
    const Card card = cardViews(*app, 2);
    ASSERT_TRUE(app->tap(card.profButton));
    app->advance(0.5);
    ASSERT_EQ(app->viewMode(), QStringLiteral("profile"));
    // A dislike from the full profile brings the view back to the match mode.
    ASSERT_TRUE(app->tap(card.dislikeButton));
    EXPECT_EQ(app->viewMode(), QStringLiteral("match"));
    for (const Ref<Button> &b : { card.likeButton, card.dislikeButton, card.profButton })
        EXPECT_FALSE(b->isUserInteractionEnabled());
    // The card's three buttons stay disabled until the refill a second later, so no second verdict
    // can land on the card being replaced.
    app->advance(1);
    for (const Ref<Button> &b : { card.likeButton, card.dislikeButton, card.profButton })
        EXPECT_TRUE(b->isUserInteractionEnabled());
}
