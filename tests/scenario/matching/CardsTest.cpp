// The two cards: the card rule, the refills and the end of the list, the drag gesture, the details line.
#include "MatchingApp.h"

#include "app/matching/CandidateFilter.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <gtest/gtest.h>

using namespace vk;
using namespace vk::test;

namespace {
// The id of the candidate whose name the front card shows.
QString frontName(AppHarness &app)
{
    return cardViews(app, frontCard(app)).name->text();
}
} // namespace

TEST(Cards, FiveCandidatesAreSeenInOrderThenANewSearchStarts)
{
    for (bool byDrag : { false, true }) {
        SCOPED_TRACE(byDrag ? "by drag" : "by button");
        auto app = matchingApp({ 320, 568 });
        searchFromOslo(*app, candidates(5));
        EXPECT_FALSE(app->find(QStringLiteral("loadingView"))); // slid away once card 2's picture was set
        QStringList seen;
        for (int i = 0; i < 5; ++i) {
            seen << frontName(*app);
            const int front = frontCard(*app);
            if (byDrag)
                dragPicture(*app, front, i % 2 ? 120 : -120);
            else if (i % 2)
                app->tap(cardViews(*app, front).likeButton);
            else
                app->tap(cardViews(*app, front).dislikeButton);
            if (i % 2)
                app->answer(Endpoint::AddLike, "ok");
            app->advance(1);
        }
        EXPECT_EQ(seen, (QStringList { "Navn100", "Navn101", "Navn102", "Navn103", "Navn104" }));
        // The sixth refill found the list at its end: it empties it and searches again through the gate.
        EXPECT_TRUE(app->member().searchMatchesArray.isEmpty());
    }
}

TEST(Cards, OneCandidateStandsOnCardTwoWithCardOneEmptyBehind)
{
    auto app = matchingApp();
    searchFromOslo(*app, candidates(1));
    EXPECT_EQ(frontCard(*app), 2);
    EXPECT_EQ(cardViews(*app, 2).name->text(), QStringLiteral("Navn100"));
    EXPECT_TRUE(cardViews(*app, 1).name->text().isEmpty());
}

TEST(Cards, TheDragDecidesBeyondAQuarterOfTheWidth)
{
    // On a 320-point screen the picture's centre must end more than 80 points from its rest.
    struct Case
    {
        double dx;
        const char *expected; // "like", "dislike" or "back"
    };
    const Case cases[] = { { 80, "back" }, { 81, "like" }, { -80, "back" }, { -81, "dislike" } };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.dx);
        auto app = matchingApp({ 320, 568 });
        searchFromOslo(*app, candidates(3));
        const Card card = cardViews(*app, 2);
        dragPicture(*app, 2, c.dx);
        EXPECT_EQ(card.mark->image().name(),
            c.dx < 0 ? QStringLiteral("bigX.png") : QStringLiteral("bigCheck.png"));
        app->advance(0.3);
        const QString result = app->requestCount(Endpoint::AddLike) ? QStringLiteral("like")
            : app->requestCount(Endpoint::AddDislike)               ? QStringLiteral("dislike")
                                                                    : QStringLiteral("back");
        EXPECT_EQ(result, QString::fromUtf8(c.expected));
        if (result == QLatin1String("back")) {
            EXPECT_EQ(card.picture->center().x(), 160);
        }
    }
}

TEST(Cards, ATapOpensTheProfileButMovingAndReturningSnapsBack)
{
    auto app = matchingApp({ 320, 568 });
    searchFromOslo(*app, candidates(3));
    dragPicture(*app, 2, 40, 2, true);
    EXPECT_EQ(app->viewMode(), QStringLiteral("match"));
    app->advance(0.5);
    ASSERT_TRUE(app->tap(QStringLiteral("profilePic2")));
    EXPECT_EQ(app->viewMode(), QStringLiteral("profile"));
}

TEST(Cards, TheDetailsLineShowsNoMoreThanALimitedRadius)
{
    // Candidates north of Oslo: capped at a limited radius (12.4 km at 10, 150 at 50), never with none (200).
    const double degPerKm = 1 / 111.2;
    struct Case
    {
        double km;
        float radius;
        bool capped;
    };
    const Case cases[] = { { 12.4, 10, true }, { 250, 200, false }, { 150, 50, true }, { 150, 200, false },
        { 0, 200, false } };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.km);
        auto app = matchingApp();
        ListedUser u { QStringLiteral("x"), kOsloLat + c.km * degPerKm };
        searchFromOslo(*app, { u });
        EXPECT_FALSE(app->find<Label>(QStringLiteral("detailsLabel2")).text().isEmpty());
        // The radius was made smaller after the search: the card never shows more than it.
        app->member().searchDistance = c.radius;
        const float d = CandidateFilter::distanceKm(kOsloLat, kOsloLon, u.lat, u.lon);
        EXPECT_EQ(CandidateCards::detailsText(19, app->cards().shownDistance(u.lat, u.lon)),
            c.km == 0 ? QStringLiteral("19 år")
                      : QStringLiteral("19 år, %1 Km unna").arg(qRound(c.capped ? c.radius : d)));
    }
}

TEST(Cards, TheBadgeNeedsTwoPictureListParts)
{
    struct Case
    {
        QString pictures;
        bool badge;
    };
    const Case cases[] = { { QString(), false }, { QStringLiteral("http://a.test/1.jpg"), false },
        { QStringLiteral("http://a.test/1.jpg,"), true }, { QStringLiteral("a,b,c"), true } };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pictures.toStdString());
        auto app = matchingApp();
        ListedUser u { QStringLiteral("x") };
        u.pictures = c.pictures;
        searchFromOslo(*app, { u });
        EXPECT_EQ(!app->find<ImageView>(QStringLiteral("profBadge2")).isHidden(), c.badge);
    }
}

TEST(Cards, APictureThatCannotBeFetchedShowsThePlaceholderAndTheSearchingScreenGoes)
{
    auto app = matchingApp();
    const QList<ListedUser> users = candidates(2);
    openSearch(*app);
    // Every download fails: the answer carries no picture.
    for (const ListedUser &u : users)
        app->pictures().setPicture(
            QUrl(QStringLiteral("http://match.test/php/images/p%1.jpg").arg(u.id)), std::nullopt);
    app->location().deliver(kOsloLat, kOsloLon, 10);
    ASSERT_TRUE(app->answer(Endpoint::GetAllUsers, usersAnswer(users)));
    app->advance(3);
    EXPECT_FALSE(app->find(QStringLiteral("loadingView")));
    const Card front = cardViews(*app, frontCard(*app));
    EXPECT_EQ(front.name->text(), QStringLiteral("Navn100"));
    EXPECT_EQ(front.picture->image().name(), QStringLiteral("missingimage.png"));
    EXPECT_EQ(front.picture->alpha(), 1);
}

// On every screen the card's parts keep apart: the picture under the top bar and above the row of buttons,
// the three buttons beside each other and above the nickname and details line, all of it above the tab bar.
// The open full profile keeps its info text above its buttons, and closing it leaves no text on the card.
TEST(Cards, TheFooterKeepsPictureButtonsNameAndDetailsApartOnEveryScreen)
{
    for (const QSizeF size : { QSizeF(320, 568), QSizeF(375, 667), QSizeF(414, 736) }) {
        SCOPED_TRACE(size.width());
        auto app = matchingApp(size);
        searchFromOslo(*app, candidates(2));
        CandidateCards &cards = app->cards();
        const Card card = cardViews(*app, frontCard(*app));
        const QRectF picture = card.picture->rectInRoot();
        const QRectF name = card.name->rectInRoot();
        const QRectF details = card.details->rectInRoot();
        const std::pair<const char *, QRectF> buttons[] = { { "dislike", card.dislikeButton->rectInRoot() },
            { "profile", card.profButton->rectInRoot() }, { "like", card.likeButton->rectInRoot() } };

        // A square picture fills its place, which starts a little below the 70-point top bar.
        EXPECT_LE(picture.height(), picture.width());
        EXPECT_GE(picture.top(), 70 + 8);
        for (size_t i = 0; i < std::size(buttons); ++i) {
            const auto &[what, b] = buttons[i];
            SCOPED_TRACE(what);
            EXPECT_GE(b.top(), picture.bottom() + 8);
            EXPECT_LE(b.bottom(), name.top());
            EXPECT_FALSE(b.intersects(details));
            for (size_t j = i + 1; j < std::size(buttons); ++j)
                EXPECT_GE(buttons[j].second.left(), b.right() + 8) << buttons[j].first;
        }
        EXPECT_LE(details.bottom(), size.height() - 40);

        // A long info text in the open profile stops above the buttons.
        const int entry = cards.activeView() == 2 ? cards.matchCounter() - 1 : cards.matchCounter();
        app->member().searchMatchesArray[entry].infoText
            = QStringLiteral("Liker fjellturer, hytteliv og bålkaffe. ").repeated(8);
        ASSERT_TRUE(app->tap(card.profButton));
        app->advance(0.5);
        const QString infoName = QStringLiteral("infoText%1").arg(card.number);
        const Ref<View> info = app->find(infoName);
        ASSERT_TRUE(info);
        for (const auto &b : { card.dislikeButton, card.profButton, card.likeButton })
            EXPECT_LE(info->rectInRoot().bottom(), b->rectInRoot().top());
        ASSERT_TRUE(app->tap(QStringLiteral("closeProfileButton")));
        app->advance(0.6);
        const Ref<View> left = app->find(infoName);
        EXPECT_FALSE(left && left->isVisibleOnScreen());
    }
}

TEST(Cards, TheTopBarsButtonsOpenTheProfileAndTheMatchList)
{
    struct Case
    {
        const char *button;
        const char *opens; // the view that comes up
    };
    for (const Case &c :
        { Case { "matchSettingsButton", "profileView" }, Case { "matchChatButton", "myMatchesView" } }) {
        SCOPED_TRACE(c.button);
        auto app = matchingApp();
        searchFromOslo(*app, candidates(2));
        ASSERT_EQ(app->section(), QStringLiteral("viewMatches"));
        ASSERT_FALSE(app->find(QString::fromLatin1(c.opens)));
        ASSERT_TRUE(app->tap(QString::fromLatin1(c.button)));
        app->advance(0.5);
        EXPECT_TRUE(app->find(QString::fromLatin1(c.opens)));
    }
}
