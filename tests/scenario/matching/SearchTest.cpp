// Search preferences, the search gate, the searching screen, the candidate filter and the user list.
#include "MatchingApp.h"

#include "app/matching/CandidateFilter.h"
#include "app/matching/Verdicts.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

#include <gtest/gtest.h>

using namespace vk;
using namespace vk::test;

TEST(SearchPreferences, DefaultsAreFilledInAndWrittenBack)
{
    // Each case names what it checks, an optional distance put in the store before the load, the
    // member's own sex, and the four preferences the load must produce and write back.
    struct Case
    {
        const char *what;
        std::optional<double> storedDistance;
        QString ownSex;
        SearchPreferences expected;
    };
    const Case cases[] = {
        { "nothing stored, own sex gutt", std::nullopt, QStringLiteral("gutt"),
            { QStringLiteral("jente"), 200, QStringLiteral("Alle"), QStringLiteral("Alle skoler") } },
        { "own sex not exactly gutt", std::nullopt, QStringLiteral("Gutt"),
            { QStringLiteral("gutt"), 200, QStringLiteral("Alle"), QStringLiteral("Alle skoler") } },
        { "a stored 1.5 is below the slider's use", 1.5, QStringLiteral("gutt"),
            { QStringLiteral("jente"), 200, QStringLiteral("Alle"), QStringLiteral("Alle skoler") } },
        { "a stored 0 is ignored", 0.0, QStringLiteral("gutt"),
            { QStringLiteral("jente"), 200, QStringLiteral("Alle"), QStringLiteral("Alle skoler") } },
        { "a stored 37.5 stays", 37.5, QStringLiteral("gutt"),
            { QStringLiteral("jente"), 37.5, QStringLiteral("Alle"), QStringLiteral("Alle skoler") } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The harness starts unlaunched so the stored distance is already in place when start-up
        // reads it; launch then runs start-up with it.
        AppHarness app(AppHarness::Options { .launch = false });
        if (c.storedDistance)
            app.prefs().setFloat(keys::searchDistance, *c.storedDistance);
        app.launch();
        app.member().myUser.sex = c.ownSex;
        // A fresh controller state as at start-up, then the loading with the member known.
        setPreferences(app, {});
        // Clearing the controller and the stored keys puts back the start-up state, since launch
        // may already have loaded and written defaults; the distance is stored again only for the
        // cases that have one.
        app.prefs().remove(keys::searchGender);
        app.prefs().remove(keys::searchKull);
        app.prefs().remove(keys::searchSchool);
        if (c.storedDistance)
            app.prefs().setFloat(keys::searchDistance, *c.storedDistance);
        else
            app.prefs().remove(keys::searchDistance);
        // The load fills in each missing or unusable value: gender becomes "jente" only for an own
        // sex of exactly "gutt" and "gutt" otherwise, as "Gutt" shows; a stored 0 or 1.5 falls
        // back to 200, while 37.5 is kept.
        app.search().getSearchPreferences();
        EXPECT_EQ(app.search().preferences(), c.expected);
        EXPECT_EQ(app.prefs().textValue(keys::searchGender), c.expected.gender);
        // The stored value is narrowed to float so it compares equal to what was written; 37.5 and
        // 200 are exact in float.
        EXPECT_EQ(float(app.prefs().floatValue(keys::searchDistance)), c.expected.distance);
        EXPECT_EQ(app.prefs().textValue(keys::searchKull), c.expected.kull);
        EXPECT_EQ(app.prefs().textValue(keys::searchSchool), c.expected.school);
    }
}

TEST(SearchPreferences, TheDistanceLimitIsTheSlidersBelow200AndNoneAt200)
{
    // The search stores the distance it searches with.
    const QList<ListedUser> users { { QStringLiteral("near"), 59.9139 + 1.78 },
        { QStringLiteral("far"), 59.9139 + 5 } };
    // Only latitude differs: "near" sits 1.78 degrees north of Oslo and "far" 5 degrees, so a
    // 199.6 km limit keeps only "near". That value is just under 200 and so still a limit, while
    // exactly 200 applies no distance limit and both users come back.
    for (float slider : { 199.6F, 200.0F }) {
        auto app = matchingApp();
        app->member().searchDistance = slider;
        searchFromOslo(*app, users);
        EXPECT_EQ(float(app->prefs().floatValue(keys::searchDistance)), slider);
        const QStringList expected = slider < 200
            ? QStringList { QStringLiteral("near") }
            : QStringList { QStringLiteral("near"), QStringLiteral("far") };
        EXPECT_EQ(resultIds(*app), expected);
    }
}

TEST(CandidateFilter, KeepsTheListOrderAndComparesAsWritten)
{
    // The member 42 is a "gutt" at "Ås vgs" looking for "jente".
    struct Case
    {
        const char *what;
        SearchPreferences prefs;
        QList<ListedUser> users;
        QStringList expected;
    };
    // Every case starts from these preferences and changes one field through the lambda, so a
    // failing case points at that field alone.
    const auto base = SearchPreferences { QStringLiteral("jente"), 200, QStringLiteral("Alle"),
        QStringLiteral("Alle skoler") };
    auto with = [&](auto change) {
        SearchPreferences p = base;
        change(p);
        return p;
    };
    // Each user differs from the defaults in one field: sex in three spellings, cohort, school,
    // the member's own id, and the member's school in capitals.
    ListedUser boy { QStringLiteral("b") };
    boy.sex = QStringLiteral("gutt");
    ListedUser upper { QStringLiteral("u") };
    upper.sex = QStringLiteral("JENTE");
    ListedUser spaced { QStringLiteral("s") };
    spaced.sex = QStringLiteral("jente ");
    ListedUser old { QStringLiteral("o") };
    old.kull = QStringLiteral("vako 2016");
    ListedUser ski { QStringLiteral("k") };
    ski.school = QStringLiteral("SKI VGS");
    ListedUser me { QStringLiteral("42") };
    ListedUser ownSchool { QStringLiteral("a") };
    ownSchool.school = QStringLiteral("ÅS VGS");
    // The expected lists keep the input order, so the filter neither sorts nor reorders. The "Vako
    // 2016" case shows the cohort compare ignores case, since it keeps "vako 2016"; "alle" is
    // taken as a cohort name and drops both users.
    const Case cases[] = {
        { "gender ignores case, not spaces; the member is no candidate; the list order stays", base,
            { boy, upper, spaced, me, old }, { QStringLiteral("u"), QStringLiteral("o") } },
        { "cohort 2016 becomes Vako 2016",
            with([](SearchPreferences &p) { p.kull = QStringLiteral("2016"); }), { upper, old },
            { QStringLiteral("o") } },
        { "Vako 2016 stays", with([](SearchPreferences &p) { p.kull = QStringLiteral("Vako 2016"); }),
            { upper, old }, { QStringLiteral("o") } },
        { "only exactly Alle means all cohorts",
            with([](SearchPreferences &p) { p.kull = QStringLiteral("alle"); }), { upper, old }, {} },
        { "a school by name, any case",
            with([](SearchPreferences &p) { p.school = QStringLiteral("Ski vgs"); }), { upper, ski },
            { QStringLiteral("k") } },
        { "all schools but the member's own",
            with([](SearchPreferences &p) { p.school = QStringLiteral("Alle utenom min skole"); }),
            { upper, ski, ownSchool }, { QStringLiteral("k") } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto app = matchingApp();
        setPreferences(*app, c.prefs);
        searchFromOslo(*app, c.users);
        EXPECT_EQ(resultIds(*app), c.expected);
    }
}

TEST(CandidateFilter, ACandidateExactlyAtTheLimitIsIncluded)
{
    // The bound is the member's own distance to the candidate, as the filter computes it.
    const float km = CandidateFilter::distanceKm(kOsloLat, kOsloLon, 60.5, 11.0);
    auto app = matchingApp();
    app->member().searchDistance = km;
    ListedUser at { QStringLiteral("at"), 60.5, 11.0 };
    // 0.0001 degrees further north is about 11 m past the limit, enough to fall outside it.
    ListedUser beyond { QStringLiteral("beyond"), 60.5001, 11.0 };
    searchFromOslo(*app, { at, beyond });
    EXPECT_EQ(resultIds(*app), QStringList { QStringLiteral("at") });
}

TEST(Search, WaitsForAUsablePositionAndAUserList)
{
    struct Case
    {
        const char *what;
        double lat, lon, accuracy;
        bool list;
    };
    // Each case breaks one input: a zero latitude or longitude, a negative longitude, an accuracy
    // of 5000, or no users in the list; the search must keep waiting on any of them.
    const Case cases[] = {
        { "latitude 0", 0, 10.75, 10, true },
        { "longitude 0", 59.9, 0, 10, true },
        { "a negative longitude", 59.9, -0.1, 10, true },
        { "accuracy 5000", 59.9, 10.75, 5000, true },
        { "an empty user list", 59.9, 10.75, 10, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto app = matchingApp();
        openSearch(*app);
        app->locationUpload().didUpdateLocations({ LocationFix { c.lat, c.lon, c.accuracy, {} } });
        app->answer(Endpoint::GetAllUsers, usersAnswer(c.list ? candidates(2) : QList<ListedUser> {}));
        // Thirty seconds allow many retries, yet no result, no empty-result alert and a searching
        // screen still up show the search is only waiting.
        app->advance(30);
        EXPECT_TRUE(resultIds(*app).isEmpty());
        EXPECT_FALSE(app->alert(QStringLiteral("Ingen nye matcher")));
        EXPECT_TRUE(app->find(QStringLiteral("loadingView")));
        // Once both exist the waiting search finds them.
        app->locationUpload().didUpdateLocations({ LocationFix { kOsloLat, kOsloLon, 10, {} } });
        // With the list empty the search needs a new download; an hour brings the hourly request,
        // which is then answered with two candidates.
        if (!c.list) {
            app->advance(3600);
            app->answer(Endpoint::GetAllUsers, usersAnswer(candidates(2)));
        }
        // 1.1 seconds lets the waiting search run once more after both position and list exist.
        app->advance(1.1);
        EXPECT_EQ(resultIds(*app).size(), 2);
    }
}

TEST(Search, ReopeningTheSearchingScreenKeepsOneRetryChain)
{
    auto app = matchingApp();
    // Opening five times at 0.4 second steps would start five retry chains if each opening started
    // its own.
    for (int i = 0; i < 5; ++i) {
        openSearch(*app);
        app->advance(0.4);
    }
    const int before = int(app->analytics().events().count(QStringLiteral("Search for matches")));
    app->advance(10);
    const int after = int(app->analytics().events().count(QStringLiteral("Search for matches")));
    // Ten events in ten seconds match one chain; five chains would multiply the count.
    EXPECT_EQ(after - before, 10);
}

TEST(Search, NoCandidateShowsTheAlertAndEachEmptyResultStartsADownload)
{
    auto app = matchingApp();
    ListedUser boy { QStringLiteral("b") };
    boy.sex = QStringLiteral("gutt");
    // The only user is a "gutt" while the member looks for "jente", so nothing is left and the
    // alert comes.
    searchFromOslo(*app, { boy });
    ASSERT_TRUE(app->alert(QStringLiteral("Ingen nye matcher")));
    // Two downloads: the one from start-up and the one the empty result started.
    EXPECT_EQ(app->requestCount(Endpoint::GetAllUsers), 2);
    ASSERT_TRUE(app->pressAlertButton(QStringLiteral("OK")));
    app->answer(Endpoint::GetAllUsers, usersAnswer({ boy }));
    app->advance(1);
    // Opening again with the same single user is a second empty result, which starts the third
    // download.
    openSearch(*app);
    app->advance(1);
    EXPECT_EQ(app->requestCount(Endpoint::GetAllUsers), 3);
    // Each successful download keeps its own hourly follow-up; outside the matching section they all run.
    app->answer(Endpoint::GetAllUsers, usersAnswer({ boy }));
    app->setSection(QStringLiteral("home"));
    // Three downloads were answered, each with its own hourly follow-up, so an hour outside the
    // matching section adds three more: 3 + 3 = 6.
    app->advance(3600);
    EXPECT_EQ(app->requestCount(Endpoint::GetAllUsers), 6);
}

TEST(Search, LikedAndDislikedMembersNeverComeBackAlsoAfterARestart)
{
    auto app = matchingApp();
    searchFromOslo(*app, candidates(4));
    ASSERT_EQ(resultIds(*app), (QStringList { "100", "101", "102", "103" }));
    // The one-second pause between the two verdicts lets the first one settle before the second is
    // pressed.
    app->press(QStringLiteral("dislikeButton2")); // 100 on card 2
    app->advance(1);
    app->press(QStringLiteral("likeButton1")); // 101 on card 1
    restartApp(*app);
    searchFromOslo(*app, candidates(4));
    // Both verdicts survive the restart, so only the two undecided candidates come back.
    EXPECT_EQ(resultIds(*app), (QStringList { "102", "103" }));
}

TEST(Search, AMemberAlreadyMatchedIsNoCandidate)
{
    auto app = matchingApp();
    // A match made on another phone: in the match list, but neither liked nor disliked on this one.
    MyMatch match;
    // The match ties 101 in through userID and userID2 while 42 is userID1; of the three
    // candidates, 100 and 102 remain.
    match.matchID = QStringLiteral("m1");
    match.userID = QStringLiteral("101");
    match.userID1 = QStringLiteral("42");
    match.userID2 = QStringLiteral("101");
    match.displayName = QStringLiteral("Navn101");
    app->member().myMatches = { match };
    searchFromOslo(*app, candidates(3));
    EXPECT_EQ(resultIds(*app), (QStringList { "100", "102" }));
}

TEST(Search, AnEmptyGalleryIsRemindedEightSecondsAfterTheSearchingScreenCloses)
{
    const QString reminder = QStringLiteral("Flere bilder, flere matcher!");
    for (const bool cancelled : { false, true }) {
        SCOPED_TRACE(cancelled ? "search cancelled" : "cards shown");
        auto app = matchingApp();
        ASSERT_TRUE(app->member().myGalleryArray.isEmpty());
        // Cancelling at 0.4 seconds closes the screen; 7 seconds later the reminder is still not
        // shown, and it comes within the next 6.
        if (cancelled) {
            openSearch(*app);
            app->advance(0.4);
            ASSERT_TRUE(app->tap(QStringLiteral("loadingCancelButton")));
            app->advance(7);
        } else {
            // The searching screen goes within the three seconds of the search.
            searchFromOslo(*app, candidates(3));
            ASSERT_FALSE(app->find(QStringLiteral("loadingView")));
            // Four seconds after the screen went the reminder is not yet shown; six more pass the
            // eight-second mark.
            app->advance(4);
        }
        EXPECT_FALSE(app->alert(reminder));
        app->advance(6);
        EXPECT_TRUE(app->alert(reminder));
        // The counter records that the reminder was shown once.
        EXPECT_EQ(app->member().galleryImageDialogueCounter, 1);
    }
}

TEST(SearchGate, AMissingPictureLeadsToTheProfileAndNeverSearches)
{
    auto app = matchingApp();
    // A profile picture that is only the live site's base plus a slash counts as no picture, so
    // the gate shows the alert and the searching screen never opens.
    app->member().myUser.profilePic = AppHarness::testSettings().memberSiteLiveBase + QStringLiteral("/");
    app->search().startSearch();
    EXPECT_TRUE(app->alert(QStringLiteral("Profilbilde påkrevd")));
    EXPECT_FALSE(app->find(QStringLiteral("loadingView")));
}

TEST(SearchingScreen, CoversTheScreenPulsesAndCancels)
{
    // A 320 by 568 screen makes the full-screen frame easy to check.
    auto app = matchingApp({ 320, 568 });
    // The member's own picture is loaded so the searching screen can show it at full opacity.
    app->pictures().setPicture(
        QUrl(QStringLiteral("http://match.test/php/images/me.jpg")), QImage(40, 40, QImage::Format_RGB32));
    openSearch(*app);
    app->advance(0.4);
    const Ref<View> screen = app->find(QStringLiteral("loadingView"));
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->frame(), QRectF(0, 0, 320, 568));
    EXPECT_TRUE(app->findText(QStringLiteral("Søker etter matcher")));
    EXPECT_EQ(app->find(QStringLiteral("loadingProfilePic"))->alpha(), 1);
    const Ref<View> circle = app->find(QStringLiteral("blueCircle"));
    // The bounds only check that the circle is mid-animation, scaled between 0.5 and 1.5, not its
    // exact step.
    app->advance(0.6 + 0.99 + 0.3); // one pulse and a bit of the next
    EXPECT_LT(circle->presentedTransform().sx, 1.5);
    EXPECT_GT(circle->presentedTransform().sx, 0.5);
    ASSERT_TRUE(app->tap(QStringLiteral("loadingCancelButton")));
    app->advance(0.4);
    EXPECT_FALSE(app->find(QStringLiteral("loadingView")));
    // Cancelling also stops location updates, so no position keeps arriving for a search that has
    // ended.
    EXPECT_FALSE(app->locationUpload().shouldUpdateLocation());
}
