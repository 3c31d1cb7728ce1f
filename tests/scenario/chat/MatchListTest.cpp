// The match poll and its merge, the new-match banners, the "Mine Matcher" grid and deleting a match.
#include "ChatApp.h"

#include "app/model/PreferenceKeys.h"
#include "platform/animation/Animator.h"

#include <gtest/gtest.h>

using namespace vk;
using namespace vk::test;

namespace {
// The banner texts shown from now until the run ends (at most `seconds`), in order.
QStringList bannersUntilTheRunEnds(AppHarness &app, double seconds = 60)
{
    QStringList shown;
    for (double t = 0; t < seconds && app.matchList().banner().isRunning(); t += 0.1) {
        const QString text = bannerText(app);
        if (!text.isEmpty() && (shown.isEmpty() || shown.last() != text))
            shown << text;
        app.advance(0.1);
    }
    return shown;
}
} // namespace

TEST(MatchPoll, AnIdenticalAnswerChangesNothingAndTheNextStepFollowsIn15Seconds)
{
    const QList<MyMatch> matches { match(1, 3), match(2) };
    auto app = chatApp(matches);
    ASSERT_EQ(app->requestCount(Endpoint::GetMyMatches), 1);
    EXPECT_EQ(
        app->pending(Endpoint::GetMyMatches)->queryValue(QStringLiteral("userid")), QStringLiteral("42"));
    app->prefs().remove(keys::myMatches);
    app->answer(Endpoint::GetMyMatches, matchesAnswer(matches));
    EXPECT_EQ(app->member().myMatches, matches);
    EXPECT_FALSE(app->prefs().dataValue(keys::myMatches)) << "nothing new, nothing saved";
    EXPECT_FALSE(app->find(QStringLiteral("newMatchesView")));
    app->advance(14.9);
    EXPECT_EQ(app->requestCount(Endpoint::GetMyMatches), 1);
    app->advance(0.2);
    EXPECT_EQ(app->requestCount(Endpoint::GetMyMatches), 2);
}

TEST(MatchPoll, OneNewMatchGivesOneBannerThatLeavesFiveSecondsAfterItsPicture)
{
    auto app = chatApp({ match(1) }, { 375, 667 }, false);
    app->answer(Endpoint::GetMyMatches, matchesAnswer({ match(1), match(2) }));
    EXPECT_EQ(app->member().myMatches, (QList<MyMatch> { match(1), match(2) }));
    EXPECT_EQ(storedMatches(*app), app->member().myMatches);
    app->advance(0.4);
    const Ref<View> banner = app->find(QStringLiteral("newMatchesView"));
    ASSERT_TRUE(banner);
    EXPECT_EQ(bannerText(*app), QStringLiteral("Du og Navn2 er en match!"));
    EXPECT_EQ(banner->frame(), QRectF(0, 0, 375, 70));

    app->advance(20); // the picture is still loading: the banner stays, the poll waits
    EXPECT_EQ(banner->frame().y(), 0);
    app->pictures().answer(pictureOf(match(2)), QImage(40, 40, QImage::Format_RGB32));
    app->advance(4.9);
    EXPECT_EQ(banner->frame().y(), 0);
    app->advance(0.5);
    EXPECT_EQ(banner->frame().y(), -80);
    EXPECT_FALSE(app->matchList().banner().isRunning());
    EXPECT_TRUE(app->member().newMatchesArray.isEmpty());
    EXPECT_EQ(app->requestCount(Endpoint::GetMyMatches), 1);
    app->advance(15);
    EXPECT_EQ(app->requestCount(Endpoint::GetMyMatches), 2) << "polling resumes";
}

TEST(MatchPoll, NewMatchesAreAnnouncedOneAtATimeInTheAnswersOrderWithNoPollBetween)
{
    struct Case
    {
        QList<MyMatch> local;
        QList<MyMatch> answer;
        QStringList banners;
    };
    const Case cases[] = {
        { { match(1) }, { match(4), match(1), match(2), match(3) },
            { QStringLiteral("Du og Navn4 er en match!"), QStringLiteral("Du og Navn2 er en match!"),
                QStringLiteral("Du og Navn3 er en match!") } },
        { {}, { match(5), match(6) },
            { QStringLiteral("Du og Navn5 er en match!"), QStringLiteral("Du og Navn6 er en match!") } },
    };
    for (const Case &c : cases) {
        auto app = chatApp(c.local);
        app->answer(Endpoint::GetMyMatches, matchesAnswer(c.answer));
        EXPECT_EQ(bannersUntilTheRunEnds(*app), c.banners);
        EXPECT_EQ(app->requestCount(Endpoint::GetMyMatches), 1) << "no poll during the run";
        app->advance(15);
        EXPECT_EQ(app->requestCount(Endpoint::GetMyMatches), 2);
    }
}

TEST(MatchPoll, ARaisedCounterPopsTheBadgeOnce)
{
    auto app = chatApp({ match(1, 4), match(2, 1) });
    openGrid(*app);
    const Ref<View> badge = app->find(QStringLiteral("matchBadge"), 0); // m1's, in the first cell
    ASSERT_TRUE(badge);
    EXPECT_TRUE(badge->isHidden());

    app->answer(Endpoint::GetMyMatches, matchesAnswer({ match(1, 5), match(2, 1) }));
    EXPECT_FALSE(badge->isHidden());
    EXPECT_EQ(badge->transform().sx, 0.8);
    EXPECT_TRUE(app->animator().isAnimating(*badge));
    EXPECT_EQ(app->member().myMatches, (QList<MyMatch> { match(1, 5, 1), match(2, 1) }));
    EXPECT_EQ(storedMatches(*app), app->member().myMatches);
    app->advance(3);
    EXPECT_NEAR(badge->transform().sx, 1.0, 0.01);

    app->advance(13);
    app->answer(Endpoint::GetMyMatches, matchesAnswer({ match(1, 5), match(2, 1) }));
    EXPECT_FALSE(app->animator().isAnimating(*badge)) << "the same count pops nothing";
    EXPECT_FALSE(badge->isHidden());
}

TEST(MatchPoll, AMatchMissingFromTheAnswerStays)
{
    auto app = chatApp({ match(1), match(2) });
    app->answer(Endpoint::GetMyMatches, matchesAnswer({ match(1) }));
    EXPECT_EQ(app->member().myMatches, (QList<MyMatch> { match(1), match(2) }));
}

TEST(MatchPoll, AFailedRequestDoesNotEndThePoll)
{
    auto app = chatApp({ match(1) });
    app->fail(Endpoint::GetMyMatches);
    EXPECT_FALSE(app->matchList().isGettingMatches());
    app->advance(15.1);
    EXPECT_EQ(app->requestCount(Endpoint::GetMyMatches), 2);
    app->answer(Endpoint::GetMyMatches, matchesAnswer({ match(1), match(2) }));
    EXPECT_EQ(app->member().myMatches.size(), 2);
}

TEST(MatchPoll, SignOutCancelsThePoll)
{
    auto app = chatApp({ match(1) });
    app->answer(Endpoint::GetMyMatches, matchesAnswer({ match(1) }));
    app->vc().cancelPerform(QStringLiteral("getMyMatches"));
    app->advance(60);
    EXPECT_EQ(app->requestCount(Endpoint::GetMyMatches), 1);
}

TEST(MatchGrid, MarginsAndColumnsFollowTheScreenHeight)
{
    const struct
    {
        QSizeF screen;
        double margin;
        int perRow;
    } cases[] = { { { 320, 568 }, 30, 3 }, { { 375, 667 }, 13, 4 }, { { 414, 736 }, 30, 4 } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.screen.height());
        QList<MyMatch> matches;
        for (int i = 1; i <= 5; ++i)
            matches << match(i);
        auto app = chatApp(matches, c.screen);
        openGrid(*app);
        const auto cells = app->findAll(QStringLiteral("matchCell"));
        ASSERT_EQ(cells.size(), 5u);
        EXPECT_EQ(cells.at(0)->frame(), QRectF(c.margin, 15, 60, 90));
        EXPECT_EQ(cells.at(1)->frame().topLeft(), QPointF(c.margin + 90, 15));
        EXPECT_EQ(cells.at(c.perRow)->frame().topLeft(), QPointF(c.margin, 125)) << "the first cell of row 2";
        EXPECT_EQ(cells.at(2)->tag(), 2);
        const auto names = app->findAll(QStringLiteral("matchCellName"));
        EXPECT_EQ(std::dynamic_pointer_cast<Label>(names.at(2))->text(), QStringLiteral("Navn3"));
    }
}

TEST(MatchGrid, SevenMatchesOnASmallScreenMakeRowsOfThreeThreeAndOne)
{
    QList<MyMatch> matches;
    for (int i = 1; i <= 7; ++i)
        matches << match(i, 0, i == 7 ? 1 : 0);
    auto app = chatApp(matches, { 320, 568 });
    openGrid(*app);
    const auto cells = app->findAll(QStringLiteral("matchCell"));
    ASSERT_EQ(cells.size(), 7u);
    EXPECT_EQ(cells.at(3)->frame().y(), 125);
    EXPECT_EQ(cells.at(6)->frame().topLeft(), QPointF(30, 235));
    EXPECT_EQ(app->find<ScrollView>(QStringLiteral("matchesView")).contentSize(), QSizeF(320, 260));
    const auto badges = app->findAll(QStringLiteral("matchBadge"));
    ASSERT_EQ(badges.size(), 7u);
    EXPECT_EQ(badges.at(6)->tag(), MyMatchesScreen::kBadgeTag);
    EXPECT_FALSE(badges.at(6)->isHidden());
    EXPECT_TRUE(badges.at(0)->isHidden());
    EXPECT_EQ(badges.at(6)->frame(), QRectF(60, -3, 20, 20));
    EXPECT_TRUE(app->matchList().hasNewMessages() || app->member().myMatches.at(6).newMessages == 1);
}

TEST(MatchGrid, AnEmptyListShowsItsTextAndTheBannerOpensTheScreenOnce)
{
    auto app = chatApp({});
    openGrid(*app);
    EXPECT_TRUE(app->findText(QStringLiteral("Du har ingen matcher ennå")));
    ASSERT_TRUE(app->tap(QStringLiteral("closeMyMatchesButton")));
    app->advance(0.4);
    EXPECT_FALSE(app->find(QStringLiteral("myMatchesView")));
    EXPECT_EQ(app->section(), QStringLiteral("matches"));

    app->answer(Endpoint::GetMyMatches, matchesAnswer({ match(1) }));
    app->advance(0.4);
    ASSERT_TRUE(app->tap(QStringLiteral("newMatchesButton")));
    app->advance(0.4);
    const Ref<View> screen = app->find(QStringLiteral("myMatchesView"));
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->frame().y(), 0);
    app->matchList().gotoMyMatches(); // the chat buttons' way in
    EXPECT_EQ(app->find(QStringLiteral("myMatchesView")), screen) << "open already: nothing happens";
}

TEST(MatchUnread, NewMessagesMarkTheCardsChatButtonUntilAChatOpens)
{
    auto app = matchingApp();
    searchFromOslo(*app, candidates(2));
    ASSERT_TRUE(app->find(QStringLiteral("matchChatButton")));
    EXPECT_FALSE(app->find<Button>(QStringLiteral("matchChatButton")).isSelected());

    app->member().myMatches = { match(1, 2), match(2) };
    ASSERT_TRUE(app->answer(Endpoint::GetMyMatches, matchesAnswer({ match(1, 3), match(2) })));
    EXPECT_TRUE(app->find<Button>(QStringLiteral("matchChatButton")).isSelected());

    openChatFromGrid(*app, 0);
    EXPECT_EQ(app->section(), QStringLiteral("chatFromMatches"));
    EXPECT_FALSE(app->find<Button>(QStringLiteral("matchChatButton")).isSelected());
}

TEST(MatchDelete, AShortPressDoesNothingAndTheDeletedMatchIsTheOnePressed)
{
    auto app = chatApp({ match(1), match(2), match(3) });
    app->answer(Endpoint::GetMyMatches, matchesAnswer({ match(1), match(2), match(3) }));
    openGrid(*app);
    ASSERT_TRUE(app->longPress(app->findAll(QStringLiteral("matchCell")).at(1), 0.9));
    EXPECT_TRUE(app->alertTitles().isEmpty());
    // Let go early, the press was a tap: the chat opened. Back to the grid.
    ASSERT_TRUE(app->tap(QStringLiteral("chatBackArea")));
    app->advance(0.4);

    ASSERT_TRUE(app->longPress(app->findAll(QStringLiteral("matchCell")).at(1), 1.0));
    const auto alert = app->alert(QStringLiteral("Slette match?"));
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(),
        QStringLiteral("Er du sikker på at du vil slette denne matchen? Dette kan ikke angres."));
    // While the alert is up, a poll brings a new match first in the list: index 1 is now match 1.
    app->advance(15);
    app->answer(Endpoint::GetMyMatches, matchesAnswer({ match(4), match(1), match(2), match(3) }));
    ASSERT_TRUE(app->pressAlertButton(QStringLiteral("Slett match")));
    const auto request = app->pending(Endpoint::DeleteMatch);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->request.url.query(), QStringLiteral("fromid=42&toid=2"));
    EXPECT_EQ(app->member().myMatches, (QList<MyMatch> { match(4), match(1), match(3) }));
    EXPECT_EQ(storedMatches(*app), app->member().myMatches) << "a restart must not bring the match back";
    app->fail(Endpoint::DeleteMatch);
    EXPECT_EQ(app->findAll(QStringLiteral("matchCell")).size(), 3u) << "the grid is rebuilt either way";

    // The service still holds the match: the next poll sends the deletion again, and the match it still
    // lists is neither announced as new nor put back.
    ASSERT_EQ(app->matchList().unsentDeletions().size(), 1);
    app->advance(15);
    ASSERT_TRUE(app->pending(Endpoint::DeleteMatch));
    app->answer(Endpoint::GetMyMatches, matchesAnswer({ match(4), match(1), match(2), match(3) }));
    EXPECT_FALSE(app->matchList().banner().isRunning());
    EXPECT_EQ(app->member().myMatches, (QList<MyMatch> { match(4), match(1), match(3) }));
    app->answer(Endpoint::DeleteMatch, "SUCCESS");
    EXPECT_TRUE(app->matchList().unsentDeletions().isEmpty());
    EXPECT_EQ(app->prefs().textValue(keys::unsentMatchDeletions), QStringLiteral("[]"));
}
