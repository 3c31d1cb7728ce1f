// The member's position: consent, the acceptance rule and its thresholds, the upload, the permission gate.
#include "MatchingApp.h"

#include <gtest/gtest.h>

using namespace vk;
using namespace vk::test;

namespace {
// Counts requests to the upload endpoint, that is positions accepted and sent.
int uploads(AppHarness &app)
{
    return app.requestCount(Endpoint::UpdateLocation);
}
} // namespace

TEST(Location, TheThresholdStartsAt1000AndLoosensBy500PerRejectedFix)
{
    struct Case
    {
        const char *what;
        QList<double> accuracies; // delivered one by one
        int uploads;
        int threshold;
    };
    // Acceptance needs an accuracy strictly below the threshold: 999.9 passes at 1000, while 1000
    // fails and raises it to 1500, where 1499 passes. After an accepted reading the field reads
    // 500, and the second acquisition rejects 500 itself, raising it to 1000.
    const Case cases[] = {
        { "999.9 accepted at once", { 999.9 }, 1, 500 },
        { "1000 rejected, threshold 1500", { 1000 }, 0, 1500 },
        { "unknown accuracy rejected", { std::numeric_limits<double>::quiet_NaN() }, 0, 1500 },
        { "rejected then accepted below the loosened bound", { 1000, 1499 }, 1, 500 },
        { "after an accepted fix a new acquisition starts at 500", { 10, 500 }, 1, 1000 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto app = matchingApp();
        app->locationUpload().accessLocation();
        for (double a : c.accuracies) {
            app->location().deliver(kOsloLat, kOsloLon, a);
            // The reading of exactly 10 is the accepted one in the last case; asking again right
            // after it starts the second acquisition.
            if (std::isfinite(a) && a == 10)
                app->locationUpload().accessLocation(); // a second search
        }
        EXPECT_EQ(uploads(*app), c.uploads);
        EXPECT_EQ(app->member().minimumAccuracy, c.threshold);
    }
}

TEST(Location, The28thRejectedFixGivesUpAndClosesTheSearchingScreen)
{
    auto app = matchingApp();
    openSearch(*app);
    app->advance(0.5);
    // Each of 27 rejections adds 500 to the starting 1000: 1000 + 27×500 = 14500, and still no
    // alert.
    for (int i = 0; i < 27; ++i)
        app->location().deliver(kOsloLat, kOsloLon, 20000);
    EXPECT_FALSE(app->alert(QStringLiteral("For dårlig GPS-signal")));
    EXPECT_EQ(app->member().minimumAccuracy, 14500);
    // The 28th rejection gives up: the alert comes, the threshold falls back to 500 and no upload
    // is wanted any more.
    app->location().deliver(kOsloLat, kOsloLon, 20000);
    ASSERT_TRUE(app->alert(QStringLiteral("For dårlig GPS-signal")));
    EXPECT_EQ(app->member().minimumAccuracy, 500);
    EXPECT_FALSE(app->locationUpload().shouldUpdateLocation());
    EXPECT_TRUE(app->location().isUpdating()); // not stopped: later fixes still count as the position
    app->advance(0.5);
    EXPECT_FALSE(app->find(QStringLiteral("loadingView")));
    // A poor reading still becomes the current position, but nothing is sent.
    app->location().deliver(1, 2, 20000);
    EXPECT_EQ(app->locationUpload().currLocation()->latitude, 1);
    EXPECT_EQ(uploads(*app), 0);
}

TEST(Location, OnlyTheLastFixOfOneCallbackCountsAndANegativeLongitudeKeepsItsMinus)
{
    auto app = matchingApp();
    app->locationUpload().accessLocation();
    // Only the last reading of the callback is judged; its accuracy of 20 is accepted, and the
    // query writes the longitude with six decimals and its minus sign.
    app->locationUpload().didUpdateLocations(
        { LocationFix { 59.9, 10.7, 5000, {} }, LocationFix { 59.911491, -3.5, 20, {} } });
    ASSERT_EQ(uploads(*app), 1);
    const auto request = *app->pending(Endpoint::UpdateLocation);
    EXPECT_EQ(request.request.url.query(), QStringLiteral("userid=42&lat=59.911491&lon=-3.500000"));
    // The accepted reading stops updates once.
    EXPECT_EQ(app->location().stopCount(), 1);
}

TEST(Location, AFixWhileNoUploadIsWantedIsOnlyKept)
{
    auto app = matchingApp();
    // No location was asked for, so the reading is only stored, with no upload.
    app->location().deliver(60.1, 11.2, 5);
    EXPECT_EQ(uploads(*app), 0);
    EXPECT_EQ(app->locationUpload().currLocation()->longitude, 11.2);
}

TEST(Location, TillatOnceMeansStedstjenesterAvslaattEverAfter)
{
    // Without stored consent, opening the search must ask first.
    auto app = matchingApp({ 375, 667 }, false);
    app->location().setAuthorizationStatus(AuthorizationStatus::NotDetermined);
    openSearch(*app);
    auto first = app->alert(QStringLiteral("Posisjonering"));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->buttonTitle(0), QStringLiteral("Avbryt"));
    // Allowing stores consent and starts updates.
    ASSERT_TRUE(app->pressAlertButton(QStringLiteral(" Tillat ")));
    EXPECT_TRUE(app->prefs().boolValue(keys::canAccessLocation));
    EXPECT_TRUE(app->location().isUpdating());

    // The member switches location off in the phone's settings, or allows it only while the app is open.
    for (auto status : { AuthorizationStatus::Denied, AuthorizationStatus::AuthorizedWhenInUse }) {
        // Each pass starts a new process with consent stored, but the platform status is now
        // changed: the consent question is not asked again, the disabled-location alert comes, and
        // the section goes back to home.
        app->restart();
        app->advance(1);
        app->location().setAuthorizationStatus(status);
        openSearch(*app);
        EXPECT_FALSE(app->alert(QStringLiteral("Posisjonering")));
        ASSERT_TRUE(app->alert(QStringLiteral("Stedstjenester avslått")));
        EXPECT_EQ(app->section(), QStringLiteral("home"));
        EXPECT_EQ(app->location().requestCount(), 1) << "the platform is asked again";
        EXPECT_TRUE(app->location().isUpdating());
    }
}

TEST(Location, TheSearchGateAsksForConsentWithTillatFirst)
{
    auto app = matchingApp({ 375, 667 }, false);
    app->search().startSearch();
    auto alert = app->alert(QStringLiteral("Posisjonering"));
    ASSERT_TRUE(alert);
    // This gate offers allow first and cancel second, the reverse of the order in the alert opened
    // from the searching screen above.
    EXPECT_EQ(alert->buttonTitle(0), QStringLiteral(" Tillat "));
    EXPECT_EQ(alert->buttonTitle(1), QStringLiteral("Avbryt"));
    // Cancelling stores no consent key at all and starts no updates.
    ASSERT_TRUE(app->pressAlertButton(QStringLiteral("Avbryt")));
    EXPECT_FALSE(app->prefs().contains(keys::canAccessLocation));
    EXPECT_FALSE(app->location().isUpdating());
}
