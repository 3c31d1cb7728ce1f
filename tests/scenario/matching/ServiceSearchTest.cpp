// The match service's own candidate search where it is offered, the user list where it is not, and the
// hourly list kept while it is unchanged.
#include "MatchingApp.h"

#include "platform/net/HttpResponse.h"

#include <gtest/gtest.h>

using namespace vk;
using namespace vk::test;

namespace {

// A page of the search: the user list's objects under "candidates", and the next page's cursor.
QByteArray candidatePage(const QList<ListedUser> &users, const QString &next = {})
{
    // The objects come from the user list's own encoding, so both sources carry the same fields
    // and only the wrapper differs.
    const QJsonArray list
        = QJsonDocument::fromJson(usersAnswer(users)).object().value(QLatin1String("users")).toArray();
    QJsonObject page { { QStringLiteral("candidates"), list } };
    // An empty cursor is written as JSON null, which marks the last page.
    page.insert(QStringLiteral("next"), next.isEmpty() ? QJsonValue() : QJsonValue(next));
    return QJsonDocument(page).toJson(QJsonDocument::Compact);
}

// Ids count up from the first argument, e.g. numbered(100, 3) gives "100", "101" and "102".
QList<ListedUser> numbered(int from, int count)
{
    QList<ListedUser> list;
    for (int i = 0; i < count; ++i)
        list.append(ListedUser { QString::number(from + i) });
    return list;
}

// Signed in on a service that searches: the start-up's question is answered yes.
std::unique_ptr<AppHarness> searchingServiceApp()
{
    // Start-up asks for zero candidates only to learn whether the service offers the search; an
    // empty page answers yes.
    auto app = matchingApp({ 375, 667 }, true, true);
    const auto asked = app->pending(Endpoint::GetCandidates);
    EXPECT_TRUE(asked);
    if (asked) {
        EXPECT_EQ(asked->queryValue(QStringLiteral("limit")), QStringLiteral("0"));
    }
    app->answer(Endpoint::GetCandidates, candidatePage({}));
    return app;
}

void withPictures(AppHarness &app, const QList<ListedUser> &users)
{
    // Pictures are set at the address each candidate's id gives, so the cards can fill without
    // network fetches.
    for (const ListedUser &u : users)
        app.pictures().setPicture(QUrl(QStringLiteral("http://match.test/php/images/p%1.jpg").arg(u.id)),
            QImage(30, 40, QImage::Format_RGB32));
}

void likeFront(AppHarness &app)
{
    ASSERT_TRUE(app.tap(cardViews(app, frontCard(app)).likeButton));
    // The like is answered at once and the second lets the card go, so the next call sees a new
    // front card.
    app.answer(Endpoint::AddLike, "SUCCESS");
    app.advance(1);
}

} // namespace

TEST(ServiceSearch, PagesFillTheCardsTheNextIsAskedAsTheyRunOutAndNoListIsDownloaded)
{
    auto app = searchingServiceApp();
    withPictures(*app, numbered(100, 30));
    openSearch(*app);
    app->location().deliver(kOsloLat, kOsloLon, 10);
    app->advance(0.5);

    const auto first = app->pending(Endpoint::GetCandidates);
    ASSERT_TRUE(first);
    // The first page goes without a cursor and asks for 20, carrying the preferences and the
    // position written with six decimals.
    EXPECT_EQ(first->queryValue(QStringLiteral("cursor")), QString());
    EXPECT_EQ(first->queryValue(QStringLiteral("limit")), QStringLiteral("20"));
    EXPECT_EQ(first->queryValue(QStringLiteral("sex")), QStringLiteral("jente"));
    EXPECT_EQ(first->queryValue(QStringLiteral("lat")), QStringLiteral("59.913900"));
    EXPECT_EQ(first->queryValue(QStringLiteral("school")), QStringLiteral("Alle skoler"));
    app->answer(Endpoint::GetCandidates, candidatePage(numbered(100, 9), QStringLiteral("p2")));
    app->advance(3);
    EXPECT_EQ(resultIds(*app).size(), 9);
    EXPECT_TRUE(app->find(QStringLiteral("heartView")));

    // Cards are decided; with six left the next page is asked for, once.
    likeFront(*app);
    EXPECT_FALSE(app->pending(Endpoint::GetCandidates));
    likeFront(*app);
    const auto second = app->pending(Endpoint::GetCandidates);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->queryValue(QStringLiteral("cursor")), QStringLiteral("p2"));
    likeFront(*app);
    EXPECT_EQ(app->requestCount(Endpoint::GetCandidates), 3);

    // A member liked on this phone (sent or not) and one the cards hold already stay out.
    QList<ListedUser> page = numbered(109, 4);
    page.prepend(ListedUser { QStringLiteral("100") });
    page.append(ListedUser { QStringLiteral("105") });
    app->answer(Endpoint::GetCandidates, candidatePage(page));
    QStringList expected;
    for (int i = 100; i < 113; ++i)
        expected << QString::number(i);
    EXPECT_EQ(resultIds(*app), expected);

    // The last page had no cursor: nothing more is asked, and no list comes hourly.
    likeFront(*app);
    // Two hours pass with no candidate request, since the last page had no cursor, and no user
    // list is downloaded on a service that searches.
    app->advance(2 * 3600);
    EXPECT_EQ(app->requestCount(Endpoint::GetCandidates), 3);
    EXPECT_EQ(app->requestCount(Endpoint::GetAllUsers), 0);
}

TEST(ServiceSearch, ANewSearchGoesOnWithTheNextPageAndChangedPreferencesStartFromTheFirst)
{
    struct Case
    {
        const char *what;
        bool changePreferences;
        std::optional<QString> cursor;
        QString distance;
    };
    // Unchanged preferences carry on at "p2" with the distance 200 written with six decimals; a
    // distance of 30 starts again with no cursor.
    const Case cases[] = {
        { "the same preferences", false, QStringLiteral("p2"), QStringLiteral("200.000000") },
        { "another distance", true, QString(), QStringLiteral("30.000000") },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto app = searchingServiceApp();
        withPictures(*app, numbered(100, 2));
        openSearch(*app);
        app->location().deliver(kOsloLat, kOsloLon, 10);
        app->advance(0.5);
        app->answer(Endpoint::GetCandidates, candidatePage(numbered(100, 2), QStringLiteral("p2")));
        app->advance(3);
        ASSERT_EQ(resultIds(*app).size(), 2);

        if (c.changePreferences)
            setPreferences(
                *app, { QStringLiteral("jente"), 30, QStringLiteral("Alle"), QStringLiteral("Alle skoler") });
        // Emptying the cards makes the next opening a new search rather than a view of the cards
        // already held.
        app->member().searchMatchesArray.clear();
        openSearch(*app);
        app->advance(1);
        const auto again = app->pending(Endpoint::GetCandidates);
        ASSERT_TRUE(again);
        EXPECT_EQ(again->queryValue(QStringLiteral("cursor")), c.cursor);
        EXPECT_EQ(again->queryValue(QStringLiteral("distance")), c.distance);
    }
}

TEST(ServiceSearch, AServiceWithoutTheSearchGetsTheUserListAsBefore)
{
    struct Case
    {
        const char *what;
        QByteArray body;
        int status; // 0: no answer at all
    };
    // A 404, a text page, JSON without "candidates" and a failed request each count as a service
    // without the search.
    const Case cases[] = {
        { "not found", "Not Found", 404 },
        { "a page of text", "Feil: ukjent side", 200 },
        { "JSON without candidates", R"({"users":[]})", 200 },
        { "no answer", {}, 0 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto app = matchingApp({ 375, 667 }, true, true);
        // The user list waits for the probe's answer, so none is asked for before it.
        EXPECT_EQ(app->requestCount(Endpoint::GetAllUsers), 0) << "the question comes first";
        if (c.status)
            app->answer(Endpoint::GetCandidates, c.body, c.status);
        else
            app->fail(Endpoint::GetCandidates);
        ASSERT_TRUE(app->pending(Endpoint::GetAllUsers));
        searchFromOslo(*app, candidates(3));
        EXPECT_EQ(resultIds(*app),
            (QStringList { QStringLiteral("100"), QStringLiteral("101"), QStringLiteral("102") }));
        // The probe is not repeated once it has said no.
        EXPECT_EQ(app->requestCount(Endpoint::GetCandidates), 1);
    }
}

TEST(UserListDownload, TheHourlyListIsAskedWithItsTagAndA304KeepsIt)
{
    auto app = matchingApp();
    const auto first = app->pending(Endpoint::GetAllUsers);
    ASSERT_TRUE(first);
    // The first request carries no headers because no tag is held yet.
    EXPECT_TRUE(first->request.headers.isEmpty()) << "nothing held yet";
    HttpResponse list;
    list.status = 200;
    list.body = usersAnswer(candidates(2));
    list.headers = { { "Content-Type", "application/json" }, { "ETag", "\"v1\"" } };
    // The ETag of this 200 answer is kept, quotes included, and sent back on the hourly request.
    ASSERT_TRUE(app->http().answer(first->id, list));
    app->advance(3600);

    const auto hourly = app->pending(Endpoint::GetAllUsers);
    ASSERT_TRUE(hourly);
    EXPECT_EQ(hourly->request.headers,
        (QList<QPair<QByteArray, QByteArray>> {
            { QByteArrayLiteral("If-None-Match"), QByteArrayLiteral("\"v1\"") } }));
    HttpResponse unchanged;
    unchanged.status = 304;
    // A 304 carries no body; the two users already held stay the list.
    ASSERT_TRUE(app->http().answer(hourly->id, unchanged));
    app->advance(1);
    EXPECT_EQ(app->search().allUsersArray().size(), 2);

    // The next hour asks the same way; a service that ignores the header sends the list, which replaces it.
    app->advance(3600);
    const auto next = app->pending(Endpoint::GetAllUsers);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->request.headers.size(), 1);
    ASSERT_TRUE(app->answer(Endpoint::GetAllUsers, usersAnswer(candidates(3))));
    app->advance(1);
    EXPECT_EQ(app->search().allUsersArray().size(), 3);
}
