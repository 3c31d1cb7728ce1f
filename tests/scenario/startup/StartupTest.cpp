// Start-up, the background check, the status bar, the test/live switch and the alert dispatch.
#include "AppHarness.h"
#include "app/Lifecycle.h"
#include "app/account/SignIn.h"
#include "app/account/SiteToken.h"
#include "app/model/PreferenceKeys.h"
#include "app/model/RecordArchive.h"
#include "app/recruitment/InvitationScreen.h"
#include "app/recruitment/RecruitReminder.h"
#include "app/shell/MainScreen.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ScrollView.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vk;

namespace {
// What a signed-in member who has not recruited yet has stored, so that the next start builds the main
// screen.
AppHarness::SignedIn storedSignIn(std::optional<int> verveCounter = std::nullopt)
{
    // Without an argument the counter stays unset, so tests that don't look at the reminder need
    // not pass one.
    MyUser user;
    user.userID = QStringLiteral("42");
    user.userName = QStringLiteral("kari@vako.no");
    return { .member = user,
        .token = QStringLiteral("stored-token"),
        .recruited = false,
        .reminderCounter = verveCounter };
}
} // namespace

TEST(Startup, FirstStartShowsTheWelcomeScreenAndNothingElse)
{
    // Default options launch at once with nothing stored, which is a first start.
    AppHarness app;
    EXPECT_FALSE(app.session().isLoggedIn);
    EXPECT_TRUE(app.find(QStringLiteral("loginBack")));
    // An x equal to the screen width puts the main scroll one screen to the right, off view, while
    // the welcome screen shows.
    EXPECT_EQ(app.find<ScrollView>(QStringLiteral("mainScroll")).frame().x(), app.screen().width());
    EXPECT_FALSE(app.find(QStringLiteral("mainView")));
    // Thirty seconds pass with no alert and no counter written, so a first start schedules
    // nothing.
    app.advance(30);
    EXPECT_TRUE(app.alertTitles().isEmpty());
    EXPECT_FALSE(app.prefs().contains(keys::verveCounter));
    EXPECT_TRUE(app.member().myMatches.isEmpty());
    EXPECT_TRUE(app.member().myUserArray.isEmpty());
    EXPECT_EQ(app.member().myUser, MyUser());
    EXPECT_EQ(app.section(), QStringLiteral("home"));
}

TEST(Startup, SignedInStartsScheduleTheRecruitmentReminderOnItsCounts)
{
    // The reminder is expected for 0, 1, 5, 10, 20, 50 and 100, and not for 2 or 7.
    for (int counter : { 0, 1, 5, 10, 20, 50, 100, 2, 7 }) {
        AppHarness app({ .launch = false, .signedInAs = storedSignIn(counter) });
        app.launch();
        const bool reminder = counter != 2 && counter != 7;
        EXPECT_EQ(app.clock().hasPending(QStringLiteral("startVerving")), reminder) << counter;
        // Each signed-in launch adds one to the stored counter, so a stored 5 reads 6 afterwards.
        EXPECT_EQ(app.prefs().integerValue(keys::verveCounter), counter + 1) << counter;
        // An x of 0 means the main screen is in view rather than the welcome screen.
        EXPECT_EQ(app.find<ScrollView>(QStringLiteral("mainScroll")).frame().x(), 0) << counter;
        // Still pending at 9.9 seconds and gone by 10.1, so the reminder fires about ten seconds
        // after launch; for 2 and 7 nothing is pending at either time.
        app.advance(9.9);
        EXPECT_EQ(app.clock().hasPending(QStringLiteral("startVerving")), reminder) << counter;
        app.advance(0.2);
        EXPECT_FALSE(app.clock().hasPending(QStringLiteral("startVerving")));
    }
}

TEST(Startup, TheCounterStopsWhenTheMemberHasRecruited)
{
    AppHarness app({ .launch = false, .signedInAs = storedSignIn(3) });
    // With the recruited flag set before launch, the launch leaves the stored counter at 3 instead
    // of raising it to 4.
    app.prefs().setBool(keys::hasVervet, true);
    app.launch();
    EXPECT_EQ(app.prefs().integerValue(keys::verveCounter), 3);
}

TEST(Startup, CohortListsFollowTheCalendarYear)
{
    // A fixed start time makes the cohort lists predictable: each begins with its own header
    // entry, followed by five consecutive years starting from the current one.
    AppHarness app({ .now = QDateTime(QDate(2015, 3, 1), QTime(8, 0)) });
    EXPECT_EQ(app.member().kullArray, QStringList({ "Alle", "2015", "2016", "2017", "2018", "2019" }));
    EXPECT_EQ(
        app.member().setupKullArray, QStringList({ "Velg kull", "2015", "2016", "2017", "2018", "2019" }));
}

TEST(Startup, RestoresTheStoredModeListsAndMember)
{
    AppHarness app({ .launch = false, .signedInAs = storedSignIn() });
    app.prefs().setBool(keys::testMode, true);
    // The set-up schools are stored as one text joined by semicolons, which the launch splits into
    // a two-entry list; the schools text has no semicolon and gives one entry.
    app.prefs().setText(keys::setupSchools, QStringLiteral("Velg skole;Ås vgs"));
    app.prefs().setText(keys::schools, QStringLiteral("Alle skoler"));
    app.launch();
    EXPECT_TRUE(app.session().testMode);
    // The stored test mode chooses the test base address.
    EXPECT_EQ(app.session().baseURL, QStringLiteral("http://test.vakonett.test"));
    EXPECT_EQ(app.member().setupSchoolArray, QStringList({ "Velg skole", "Ås vgs" }));
    EXPECT_EQ(app.member().schoolArray, QStringList({ "Alle skoler" }));
    EXPECT_EQ(app.member().myUser.userID, QStringLiteral("42"));
    EXPECT_EQ(app.session().myToken, QStringLiteral("stored-token"));
}

// Earlier versions kept the site token in the preferences file; a start moves it into the keychain, and
// leaves it in the file only while the keychain refuses it.
TEST(Startup, ASiteTokenInThePreferencesFileMovesToTheKeychain)
{
    // The temporary directory removes the preferences file when the test ends.
    const QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("preferences.cbor"));
    // Both passes use the same file path; the open pass deletes the file at its end, so the locked
    // pass starts from a new file.
    for (const bool locked : { false, true }) {
        SCOPED_TRACE(locked ? "keychain locked" : "keychain open");
        AppHarness::SignedIn signedIn = storedSignIn();
        signedIn.token.clear(); // kept in the file instead
        AppHarness::Options options;
        options.launch = false;
        options.preferencesFile = file;
        options.signedInAs = signedIn;
        AppHarness app(options);
        app.prefs().setText(keys::myToken, QStringLiteral("stored-token"));
        // With the background flag set, the launch signs in on the web page, which shows which
        // token the app read.
        app.prefs().setBool(keys::hasBeenInBackground, true);
        // Flushing writes the token to disk before launch, because the checks below read the file
        // through a separate object.
        app.prefs().flush();
        app.keychain().setLocked(locked);
        app.launch();

        // The member is signed in whether or not the keychain takes the token.
        EXPECT_TRUE(app.session().isLoggedIn);
        EXPECT_EQ(app.find<ScrollView>(QStringLiteral("mainScroll")).frame().x(), 0);
        const Preferences stored(file);
        // While the keychain is locked the token must stay in the file; the keychain and web
        // checks do not apply to that pass.
        if (locked) {
            EXPECT_EQ(stored.textValue(keys::myToken), QStringLiteral("stored-token"));
            continue;
        }
        EXPECT_FALSE(stored.contains(keys::myToken));
        EXPECT_EQ(app.keychain().password(keys::myToken), QStringLiteral("stored-token"));
        // The web sign-in after the trip to the background uses it.
        const auto &loads = app.webPage(QStringLiteral("loginWebView")).loads();
        // Exactly one load means a single sign-in on the site.
        ASSERT_EQ(loads.size(), 1u);
        EXPECT_TRUE(
            loads[0].url.toString().endsWith(QStringLiteral("/appapi/app_login/?token=stored-token")));
        QFile::remove(file);
    }
}

TEST(Startup, AStartAfterTheBackgroundSignsInOnTheSiteOnceOnTheFirstCheck)
{
    AppHarness app({ .launch = false, .signedInAs = storedSignIn() });
    app.prefs().setBool(keys::hasBeenInBackground, true);
    app.launch();
    // The main screen's set-up runs the first check.
    auto &page = app.webPage(QStringLiteral("loginWebView"));
    ASSERT_EQ(page.loads().size(), 1u);
    EXPECT_TRUE(
        page.loads()[0].url.toString().contains(QStringLiteral("/appapi/app_login/?token=stored-token")));
    // The sign-in clears the flag, so the next start does not sign in on the site again.
    EXPECT_FALSE(app.prefs().boolValue(keys::hasBeenInBackground));
    // Two more seconds of checks add no second load.
    app.advance(2);
    EXPECT_EQ(page.loads().size(), 1u);
}

TEST(Lifecycle, GoingToTheBackgroundStoresTheFlagAndEnds)
{
    AppHarness app;
    // Calling the delegate directly stands in for the system sending the app to the background.
    app.delegate().applicationDidEnterBackground();
    EXPECT_TRUE(app.prefs().boolValue(keys::hasBeenInBackground));
    // A status of 0 shows that going to the background ends the process normally.
    EXPECT_EQ(app.process().exitStatus(), 0);
}

TEST(Lifecycle, ADoubleHeightStatusBarMovesTheContentUpAndBack)
{
    AppHarness app({ .launch = false, .signedInAs = storedSignIn() });
    app.launch();
    app.advance(1);
    // The height is read before the status bar changes, because the expected positions are
    // measured from it.
    const double H = app.screen().height();
    // A 40-high status bar is 20 higher than normal, so the content moves up by 20; with a height
    // of 667 the menu's y goes from 610 to 590 and back.
    app.screen().setStatusBarFrame(QRectF(0, 0, 375, 40));
    EXPECT_EQ(app.find<ScrollView>(QStringLiteral("mainScroll")).frame().y(), -20);
    EXPECT_EQ(app.find<ImageView>(QStringLiteral("mainMenuView")).frame().y(), H - 20 - 57);
    app.screen().setStatusBarFrame(QRectF(0, 0, 375, 20));
    EXPECT_EQ(app.find<ScrollView>(QStringLiteral("mainScroll")).frame().y(), 0);
    EXPECT_EQ(app.find<ImageView>(QStringLiteral("mainMenuView")).frame().y(), H - 57);
}

TEST(Lifecycle, ReachabilityFollowsTheMonitorOnceItsNotificationsStart)
{
    AppHarness app;
    // The session counts as reachable before the monitor starts.
    EXPECT_TRUE(app.session().isReachable);
    app.advance(5);
    // Five seconds are enough for the monitor's notifications to have started, and from then on a
    // change reaches the session at once.
    EXPECT_TRUE(app.reachability().isNotifierStarted());
    app.reachability().setReachable(false);
    EXPECT_FALSE(app.session().isReachable);
}

TEST(Lifecycle, TestLiveSwitchNeedsTheAccessCode)
{
    AppHarness app;
    app.signInAndAgree();
    // The entry's text has two leading spaces and is matched exactly.
    auto profileEntry = app.findText(QStringLiteral("  Profil"));
    ASSERT_TRUE(profileEntry);
    // The menu must be open to reach the entry.
    app.tap(QStringLiteral("sideMenuButton"));
    app.advance(0.5);
    // A one-second press must not open the dialogue: the expectation passes if the long press is
    // refused or no such alert shows.
    EXPECT_FALSE(app.longPress(profileEntry, 1.0) && app.alert(QStringLiteral("Test/Live")));
    app.advance(1); // the short press opened the profile page and closed the menu
    app.tap(QStringLiteral("sideMenuButton"));
    app.advance(0.5);
    // A five-second press is long enough to open the dialogue.
    ASSERT_TRUE(app.longPress(profileEntry, 5.0));
    auto dialogue = app.alert(QStringLiteral("Test/Live"));
    ASSERT_TRUE(dialogue);
    EXPECT_TRUE(dialogue->hasTextField());
    EXPECT_EQ(dialogue->message(),
        QStringLiteral("Skriv inn passord for å skifte mellom test og live. Du er nå i Livemodus"));

    // A wrong code gives an error alert, leaves the mode unchanged and keeps the app running.
    app.pressAlertButton(QStringLiteral("Switch now!"), QStringLiteral("abce"));
    EXPECT_TRUE(app.alert(QStringLiteral("Feil passord")));
    EXPECT_FALSE(app.session().testMode);
    EXPECT_FALSE(app.hasExited());

    // The error alert must be closed before the menu can be opened again.
    ASSERT_TRUE(app.pressAlertButton(QStringLiteral("Lukk")));
    app.tap(QStringLiteral("sideMenuButton"));
    app.advance(0.5);
    ASSERT_TRUE(app.longPress(profileEntry, 5.0));
    // The right code switches to test mode, stores it, signs the member out in the preferences and
    // asks to restart; the process then ends after 0.8 seconds.
    app.pressAlertButton(QStringLiteral("Switch now!"), QStringLiteral("abcd"));
    EXPECT_TRUE(app.session().testMode);
    EXPECT_TRUE(app.prefs().boolValue(keys::testMode));
    EXPECT_TRUE(app.alert(QStringLiteral("Restarter app")));
    EXPECT_FALSE(app.prefs().boolValue(keys::isLoggedIn));
    app.advance(0.8);
    EXPECT_EQ(app.process().exitStatus(), 0);
}

TEST(Alerts, AnAnswerActsOnlyWhereItWasAsked)
{
    // The prompt's two cancel titles differ by their spaces: only "Ikke nå" leads to the follow-up.
    struct Case
    {
        int counter;
        QString cancel;
        bool followUp;
    };
    // Counters 1 and 5 bring up the prompt, and each case presses the cancel title given with it.
    const Case cases[]
        = { { 1, QStringLiteral("Ikke nå"), true }, { 5, QStringLiteral(" Ikke nå "), false } };
    for (const Case &c : cases) {
        AppHarness app;
        app.signInAndAgree();
        // The counter is set before the prompt is asked, so the prompt is shown for that counter.
        app.member().verveCounter = c.counter;
        app.recruitReminder().askToVerve();
        // The pressed title must be a button on the alert showing, or the expectation below would
        // prove nothing.
        ASSERT_TRUE(app.pressAlertButton(c.cancel));
        EXPECT_EQ(app.alertTitles().contains(QStringLiteral("Verve venner")), c.followUp);
    }

    // Buttons that answer the terms or sign out elsewhere do nothing on an alert that did not ask for it.
    AppHarness app;
    app.signInAndAgree();
    for (const QString &button :
        { QStringLiteral("Logg ut"), QStringLiteral("Godtar ikke"), QStringLiteral("Les på nett") }) {
        // Each button is put on an unrelated alert, so its usual action would show if the dispatch
        // went by the button's title alone.
        app.vc().showAlert(QStringLiteral("Prøve"), QString(), QStringLiteral("Avbryt"), { button });
        ASSERT_TRUE(app.pressAlertButton(button));
        // A second passes after each press so that any delayed action has time to run.
        app.advance(1);
    }
    // No exit, no opened page and no sign-out show that none of the three titles acted here.
    EXPECT_FALSE(app.hasExited());
    EXPECT_TRUE(app.browser().opened().isEmpty());
    EXPECT_TRUE(app.session().isLoggedIn);
}
