// Signing in: the form, the answer's threshold and fields, the terms, and signing out.
#include "AppHarness.h"
#include "app/model/PreferenceKeys.h"
#include "app/model/RecordArchive.h"
#include "app/service/FieldLimits.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace vk;

// With both fields empty, the username is asked for first, and after OK the focus is back in the
// username field; only when the username is filled is the password asked for. Both refusals come
// before any network traffic, which the zero login count at the end checks.
TEST(SignIn, EmptyFieldsAreAskedForAndSendNothing)
{
    AppHarness app;
    app.tapText(QStringLiteral("Logg inn med din Vakonett-konto"));
    app.advance(0.5);
    ASSERT_TRUE(app.tap(QStringLiteral("loginButton")));
    auto alert = app.alert(QStringLiteral("Manglende opplysninger"));
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), QStringLiteral("Du må oppgi brukernavnet ditt"));
    app.pressAlertButton(QStringLiteral("OK"));
    EXPECT_TRUE(app.find<TextField>(QStringLiteral("usernameText")).isFirstResponder());

    app.type(QStringLiteral("usernameText"), QStringLiteral("kari@vako.no"));
    app.tap(QStringLiteral("loginButton"));
    EXPECT_EQ(app.alert(QStringLiteral("Manglende opplysninger"))->message(),
        QStringLiteral("Du må oppgi passordet ditt"));
    EXPECT_EQ(app.requestCount(Endpoint::Login), 0);
}

// One tap has to do four things before any answer arrives: build the request from the typed
// fields, store the username in the preferences, store the password in the keychain, and put the
// form into its busy state.
TEST(SignIn, TheRequestCarriesTheFieldsAndStoresThemFirst)
{
    AppHarness app;
    app.tapText(QStringLiteral("Logg inn med din Vakonett-konto"));
    app.advance(0.5);
    app.type(QStringLiteral("usernameText"), QStringLiteral("kari@vako.no"));
    app.type(QStringLiteral("passwordText"), QStringLiteral("Ås & Ski"));
    app.tap(QStringLiteral("loginButton"));
    const auto request = app.pending(Endpoint::Login);
    ASSERT_TRUE(request);
    // The "@", the spaces and the "&" are all percent-escaped, so the password cannot split the
    // query. The "Å" is sent as one escaped byte, not as two UTF-8 bytes, so the server's decoding
    // has to match.
    EXPECT_EQ(request->request.url.toEncoded(),
        QByteArray("http://match.test/php/tarvik_login.php?email=kari%40vako.no&password=%C5s%20%26%20Ski"));
    EXPECT_EQ(app.prefs().textValue(keys::username), QStringLiteral("kari@vako.no"));
    EXPECT_EQ(app.keychain().password(keys::password), QStringLiteral("Ås & Ski"));
    // All preference keys are joined and searched, so this catches any key that merely contains
    // "password", not just the named one. The password must live only in the keychain.
    EXPECT_FALSE(app.prefs().keys().join(' ').contains(QStringLiteral("password")));
    // Busy: the buttons wait and a spinner turns in the sign-in button.
    EXPECT_FALSE(app.find<Button>(QStringLiteral("loginButton")).isEnabled());
    EXPECT_TRUE(app.find<ActivityIndicator>(QStringLiteral("loginAI")).isAnimating());
}

namespace {
// A sign-in answer of exactly `length` characters that carries the member's id.
QByteArray memberAnswerOfLength(int length)
{
    // The frame is 24 characters long, so `length` must be at least 24 for the padding count to be
    // non-negative.
    const QByteArray frame = R"({"userID":"42","pad":""})";
    QByteArray answer = frame;
    // Inserting at size() - 2 puts the x's between the two quotes of the empty "pad" value, so the
    // JSON stays valid. For 100, 76 x's are added: 24 + 76 = 100. For 99, 75 are added.
    answer.insert(frame.size() - 2, QByteArray(length - frame.size(), 'x'));
    return answer;
}
} // namespace

// Both answers are valid JSON with a member id, so only their length decides. A 99-character
// answer counts as a refusal, and 100 characters is the smallest answer that signs in.
TEST(SignIn, AnswersOfNinetyNineCharactersAreRefusalsAndOfAHundredSignIn)
{
    for (int length : { 99, 100 }) {
        AppHarness app;
        app.signIn(memberAnswerOfLength(length));
        EXPECT_EQ(app.session().isLoggedIn, length == 100) << length;
        EXPECT_EQ(app.prefs().boolValue(keys::isLoggedIn), length == 100) << length;
        // A refusal leaves the form up with its button enabled again; a sign-in takes the form away.
        if (length == 100)
            EXPECT_FALSE(app.find(QStringLiteral("loginButton")));
        else
            EXPECT_TRUE(app.find<Button>(QStringLiteral("loginButton")).isEnabled());
        // An x of 0 means the main screen has slid in. An x equal to the screen width means it is
        // still parked off the right edge.
        EXPECT_EQ(app.find<ScrollView>(QStringLiteral("mainScroll")).frame().x(),
            length == 100 ? 0 : app.screen().width())
            << length;
        EXPECT_EQ(app.member().myUser.userID, length == 100 ? QStringLiteral("42") : QString()) << length;
    }
}

TEST(SignIn, AnErrorPageOrAnAnswerWithoutAMemberIdIsAFailedSignIn)
{
    // Only "userID" is removed from the default answer, so if this case fails, the missing id is
    // the sole cause.
    QJsonObject withoutId = QJsonDocument::fromJson(AppHarness::signInAnswer()).object();
    withoutId.remove(QStringLiteral("userID"));
    const struct
    {
        const char *what;
        QByteArray body;
        int status;
    } cases[] = {
        { "an error page", "<html><body>" + QByteArray(174, 'E') + "</body></html>", 500 },
        { "a member's data with an error status", AppHarness::signInAnswer(), 503 },
        { "a text that is not JSON", QByteArray(150, 'x'), 200 },
        { "an object without \"userID\"", QJsonDocument(withoutId).toJson(), 200 },
        { "an empty member id", AppHarness::signInAnswer({ { QStringLiteral("userID"), QString() } }), 200 },
        { "a list", "[" + AppHarness::signInAnswer() + "]", 200 },
    };
    // Each case gets a fresh harness, so nothing stored by an earlier case can hide a failure.
    for (const auto &c : cases) {
        AppHarness app;
        app.tapText(QStringLiteral("Logg inn med din Vakonett-konto"));
        app.advance(0.5);
        app.type(QStringLiteral("usernameText"), QStringLiteral("kari@vako.no"));
        app.type(QStringLiteral("passwordText"), QStringLiteral("hemmelig"));
        app.tap(QStringLiteral("loginButton"));
        // These snapshots are taken after the tap, when the username is already stored and the
        // login request is already recorded. The later comparisons therefore measure only what the
        // answer itself changes.
        const QStringList storedBefore = app.prefs().keys();
        const auto requestsBefore = app.http().requests().size();
        const QRectF form = app.find<View>(QStringLiteral("loginView")).frame();
        // Every body is at least 100 characters, so the length threshold cannot be what refuses
        // it; each case tests the content check. The error page, for example, is 12 + 174 + 14 =
        // 200 characters.
        ASSERT_GE(c.body.size(), 100) << c.what;
        app.answer(Endpoint::Login, c.body, c.status);
        app.advance(0.2);
        // Two-step shake check: 0.2 s after the answer, the presented frame is displaced
        // mid-animation; one more second later, it is back at the exact original frame.
        EXPECT_NE(app.find<View>(QStringLiteral("loginView")).presentedFrame().x(), form.x())
            << c.what << ": the form shakes";
        app.advance(1);
        EXPECT_FALSE(app.session().isLoggedIn) << c.what;
        EXPECT_EQ(app.prefs().keys(), storedBefore) << c.what;
        EXPECT_EQ(app.find<View>(QStringLiteral("loginView")).presentedFrame(), form) << c.what;
        EXPECT_EQ(app.find<ScrollView>(QStringLiteral("mainScroll")).frame().x(), app.screen().width())
            << c.what;
        EXPECT_TRUE(app.find<Button>(QStringLiteral("loginButton")).isEnabled()) << c.what;
        // The request count stays the same, so a failed sign-in sends none of the follow-ups, such
        // as the device registration or the user list.
        EXPECT_EQ(app.http().requests().size(), requestsBefore)
            << c.what << ": nothing is asked without a member";
    }
}

// The stored state claims a sign-in but has no usable member. In the first case the myUser key is
// absent; in the second, it holds one default-constructed MyUser. The start must undo the claim
// without ending the app.
TEST(SignIn, AStoredSignInWithoutAMemberIdIsSignedOutAtStart)
{
    const QList<QByteArray> archives { QByteArray(), RecordArchive::encode(QList<MyUser> { MyUser() }) };
    for (const QByteArray &archive : archives) {
        // Without the launch, the preferences and the cookie can be planted before the app reads
        // them at start.
        AppHarness app({ .launch = false });
        app.prefs().setBool(keys::isLoggedIn, true);
        app.prefs().setBool(keys::hasAgreed, true);
        app.prefs().setBool(keys::testMode, true);
        app.prefs().setText(keys::username, QStringLiteral("kari@vako.no"));
        if (!archive.isEmpty())
            app.prefs().setData(keys::myUser, archive);
        app.cookies().setCookie(
            QNetworkCookie("session", "abc"), QUrl(QStringLiteral("http://www.vakonett.test/")));
        app.launch();
        app.advance(1);
        EXPECT_FALSE(app.session().isLoggedIn);
        // The keys are sorted first, so the comparison does not depend on the order in which the
        // preferences list them.
        QStringList kept = app.prefs().keys();
        kept.sort();
        // The sign-in screen that follows loads the search preferences and writes them back; the gender
        // waits for the member.
        EXPECT_EQ(kept,
            QStringList({ keys::isLoggedIn, keys::searchDistance, keys::searchKull, keys::searchSchool,
                keys::testMode, keys::username }));
        EXPECT_FALSE(app.prefs().boolValue(keys::isLoggedIn));
        EXPECT_TRUE(app.cookies().cookiesFor(QUrl(QStringLiteral("http://www.vakonett.test/"))).isEmpty());
        EXPECT_EQ(app.find<ScrollView>(QStringLiteral("mainScroll")).frame().x(), app.screen().width());
        // queryValue yields an empty result when the key is absent. So this requires that no
        // request carries "userid" at all, not even an empty one.
        for (const RecordedRequest &request : app.http().requests())
            EXPECT_FALSE(request.queryValue(QStringLiteral("userid")))
                << request.request.url.toString().toStdString();
        EXPECT_FALSE(app.hasExited());

        // The member can sign in again at once.
        app.signIn();
        EXPECT_TRUE(app.session().isLoggedIn);
        EXPECT_EQ(app.member().myUser.userID, QStringLiteral("42"));
    }
}

TEST(SignIn, OutsizedTextsOfTheAnswerAreKeptCapped)
{
    // Worked example: with a cap of 500, info begins with 499 x's, and the first emoji takes units
    // 499 and 500. Keeping 500 units would split that emoji's surrogate pair. The expected
    // infoText is exactly the 499 x's, so the whole character is dropped.
    const qsizetype cap = limits::maxLength(QLatin1String("infotext"));
    // About 10 MB in the answer, with a character of two UTF-16 units across the cap.
    QString info = QString(cap - 1, QLatin1Char('x'));
    while (info.size() < 5'000'000)
        info += QStringLiteral("😀");
    QJsonArray schools;
    // 20,000 schools exceed maxCount. The in-memory setup list has one entry more than maxCount:
    // the leading "Velg skole" entry seen in the next tests.
    for (int i = 0; i < 20'000; ++i)
        schools.append(QJsonObject { { QStringLiteral("name"), QStringLiteral("Skole %1").arg(i) } });
    AppHarness app;
    app.signIn(AppHarness::signInAnswer({ { QStringLiteral("infotext"), info },
        { QStringLiteral("displayname"), QString(5000, QLatin1Char('K')) },
        { QStringLiteral("schools"), schools } }));
    ASSERT_TRUE(app.session().isLoggedIn);
    EXPECT_EQ(app.member().myUser.infoText, QString(cap - 1, QLatin1Char('x')));
    EXPECT_EQ(app.member().myUser.displayName.size(), limits::maxLength(QLatin1String("displayname")));
    EXPECT_EQ(app.member().setupSchoolArray.size(), 1 + limits::maxCount(QLatin1String("schools")));
    // The stored archive decodes to exactly the capped member in memory. Its size under 20,000
    // bytes shows that the capped texts, not the raw megabytes, are what gets written.
    const QList<MyUser> stored = RecordArchive::decodeUsers(*app.prefs().dataValue(keys::myUser));
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0], app.member().myUser);
    EXPECT_LT(app.prefs().dataValue(keys::myUser)->size(), 20'000);
}

TEST(SignIn, NoAnswerShakesTheFormAndKeepsWhatWasTyped)
{
    AppHarness app;
    app.tapText(QStringLiteral("Logg inn med din Vakonett-konto"));
    app.advance(0.5);
    app.type(QStringLiteral("usernameText"), QStringLiteral("kari@vako.no"));
    app.type(QStringLiteral("passwordText"), QStringLiteral("feil"));
    app.tap(QStringLiteral("loginButton"));
    const QRectF before = app.find<View>(QStringLiteral("loginView")).frame();
    // fail() stands for a request that got no answer at all. The form must recover as it does
    // after a refused answer: it shakes, settles, keeps its text and enables its button.
    app.fail(Endpoint::Login);
    app.advance(0.2);
    EXPECT_NE(app.find<View>(QStringLiteral("loginView")).presentedFrame().x(), before.x());
    app.advance(1);
    EXPECT_EQ(app.find<View>(QStringLiteral("loginView")).presentedFrame(), before);
    EXPECT_EQ(app.find<TextField>(QStringLiteral("usernameText")).text(), QStringLiteral("kari@vako.no"));
    EXPECT_TRUE(app.find<Button>(QStringLiteral("loginButton")).isEnabled());
    EXPECT_FALSE(app.session().isLoggedIn);
}

TEST(SignIn, TheAnswerFillsTheMemberMatchesGalleryAndSchools)
{
    AppHarness app;
    // The expected values below mirror the defaults of AppHarness::signInAnswer, and only "school"
    // is overridden. The school arrives percent-encoded, "%D8" being a single byte, and must be
    // stored decoded as "Østfold vgs".
    app.signIn(AppHarness::signInAnswer({ { QStringLiteral("school"), QStringLiteral("%D8stfold%20vgs") } }));
    const MemberLists &s = app.member();
    EXPECT_EQ(s.myUser.userID, QStringLiteral("42"));
    EXPECT_EQ(s.myUser.userName, QStringLiteral("kari@vako.no"));
    EXPECT_EQ(s.myUser.age, 19);
    EXPECT_DOUBLE_EQ(s.myUser.lat, 59.91);
    EXPECT_DOUBLE_EQ(s.myUser.lon, 10.75);
    EXPECT_EQ(s.myUser.school, QStringLiteral("Østfold vgs"));
    EXPECT_TRUE(s.myUser.hasProfile);
    ASSERT_EQ(s.myMatches.size(), 1);
    EXPECT_EQ(s.myMatches[0].counter, 3);
    EXPECT_EQ(s.myMatches[0].displayName, QStringLiteral("Ola"));
    ASSERT_EQ(s.myGalleryArray.size(), 1);
    EXPECT_EQ(s.myGalleryArray[0].myTag, 1);
    // The setup list begins with "Velg skole". The stored list instead begins with the two fixed
    // entries "Alle skoler" and "Alle utenom min skole", joined with ";" to the answer's school
    // names.
    EXPECT_EQ(s.setupSchoolArray, QStringList({ "Velg skole", "Ås vgs", "Ski vgs" }));
    EXPECT_EQ(app.prefs().textValue(keys::schools),
        QStringLiteral("Alle skoler;Alle utenom min skole;Ås vgs;Ski vgs"));
    EXPECT_EQ(app.keychain().password(keys::myToken), QStringLiteral("tok+en/1="));
    EXPECT_FALSE(app.prefs().contains(keys::myToken)) << "a secret has no place in the preferences file";
    EXPECT_TRUE(app.prefs().boolValue(keys::hasProfile));
    EXPECT_EQ(RecordArchive::decodeUsers(*app.prefs().dataValue(keys::myUser)), QList<MyUser> { s.myUser });
    EXPECT_EQ(RecordArchive::decodeMatches(*app.prefs().dataValue(keys::myMatches)), s.myMatches);
    // The device is registered with the member's id.
    const auto registrations = app.http().requestsTo(QStringLiteral("/php/updateDeviceToken.php"));
    ASSERT_FALSE(registrations.isEmpty());
    // More than one registration may be recorded, so the last one is the one that must carry the
    // member's id.
    EXPECT_EQ(registrations.last().queryValue(QStringLiteral("userid")), QStringLiteral("42"));
}

// Here "schools" is null and "images" is an empty array. The in-memory lists fall back to their
// fixed entries, while the values stored before launch stay untouched. The stored "Gammel vgs" is
// not loaded into memory either.
TEST(SignIn, MissingSchoolsAndImagesLeaveTheStoredListsAlone)
{
    AppHarness app({ .launch = false });
    app.prefs().setText(keys::schools, QStringLiteral("Alle skoler;Alle utenom min skole;Gammel vgs"));
    app.prefs().setData(keys::myGallery, QByteArrayLiteral("kept"));
    app.launch();
    app.signIn(AppHarness::signInAnswer(
        { { QStringLiteral("schools"), QJsonValue::Null }, { QStringLiteral("images"), QJsonArray() } }));
    EXPECT_TRUE(app.session().isLoggedIn);
    EXPECT_EQ(app.member().schoolArray, QStringList({ "Alle skoler", "Alle utenom min skole" }));
    EXPECT_EQ(app.member().setupSchoolArray, QStringList({ "Velg skole" }));
    EXPECT_EQ(
        app.prefs().textValue(keys::schools), QStringLiteral("Alle skoler;Alle utenom min skole;Gammel vgs"));
    EXPECT_EQ(app.prefs().dataValue(keys::myGallery), QByteArrayLiteral("kept"));
}

// The first sign-in sets the counter to 1 and leaves two named timers pending on the fake clock;
// neither has fired yet.
TEST(SignIn, FirstSignInSchedulesThePromptAndTheRecruitmentStart)
{
    AppHarness app;
    app.signIn();
    EXPECT_EQ(app.prefs().integerValue(keys::verveCounter), 1);
    EXPECT_TRUE(app.clock().hasPending(QStringLiteral("askToVerve")));
    EXPECT_TRUE(app.clock().hasPending(QStringLiteral("startVerving")));
}

// After sign-in, the main scroll view sits at x 0, the welcome background is scaled to 0.95, the
// form is removed from the view tree, and the tab bar sits 57 points above the bottom edge.
TEST(SignIn, TheMainScreenSlidesInOverTheShrunkWelcomeScreen)
{
    AppHarness app;
    app.signIn();
    EXPECT_EQ(app.find<ScrollView>(QStringLiteral("mainScroll")).frame().x(), 0);
    EXPECT_DOUBLE_EQ(app.find<ImageView>(QStringLiteral("loginBack")).transform().sx, 0.95);
    EXPECT_FALSE(app.find(QStringLiteral("loginView")));
    EXPECT_EQ(app.find<ImageView>(QStringLiteral("mainMenuView")).frame().y(), app.screen().height() - 57);
}

TEST(Terms, AskedUntilAcceptedAndRejectingEndsTheApp)
{
    AppHarness app;
    app.signIn();
    auto terms = app.alert(QStringLiteral("Bruksvilkår"));
    ASSERT_TRUE(terms);
    // The first terms prompt lists "Godtar" first. After "Les på nett" opens the rules page, the
    // prompt comes back titled "EULA" with the refusal first. Both orders are pinned, so button
    // handling must go by title and not by position.
    EXPECT_EQ(terms->buttonTitles(), QStringList({ "Godtar", "Godtar ikke", "Les på nett" }));
    app.pressAlertButton(QStringLiteral("Les på nett"));
    EXPECT_EQ(
        app.browser().opened(), QList<QUrl>({ QUrl(QStringLiteral("http://www.vakonett.test/info/rules")) }));
    auto again = app.alert(QStringLiteral("EULA"));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->buttonTitles(), QStringList({ "Godtar ikke", "Godtar", "Les på nett" }));
    app.pressAlertButton(QStringLiteral("Godtar"));
    EXPECT_TRUE(app.prefs().boolValue(keys::hasAgreed));
    EXPECT_FALSE(app.hasExited());

    AppHarness other;
    other.signIn();
    other.pressAlertButton(QStringLiteral("Godtar ikke"));
    // A refusal in a second, independent harness ends the process with status 0.
    EXPECT_EQ(other.process().exitStatus(), 0);
}

TEST(SignOut, WipesAllButTheKeptKeysDeletesCookiesAndEnds)
{
    AppHarness app;
    app.signInAndAgree();
    app.cookies().setCookie(
        QNetworkCookie("session", "abc"), QUrl(QStringLiteral("http://www.vakonett.test/")));
    // The match service's session, as its sign-in answer sets it.
    const QUrl matchService(QStringLiteral("http://match.test/php/getMyMatches.php"));
    // The cookie gets the /php/ path and the HttpOnly flag its service sets, so the wipe is shown
    // to reach cookies beyond the site root and its plain cookies.
    QNetworkCookie matchSession("vakomatch_session", "xyz");
    matchSession.setPath(QStringLiteral("/php/"));
    matchSession.setHttpOnly(true);
    app.cookies().setCookie(matchSession, matchService);
    ASSERT_EQ(app.cookies().cookiesFor(matchService).size(), 1);
    // Setting lastSection lets the sorted list below show that the wipe removes this key too. Only
    // isLoggedIn (now false), testMode and username remain.
    app.prefs().setText(keys::lastSection, QStringLiteral("vakoservice"));
    ASSERT_TRUE(app.keychain().password(keys::myToken));
    ASSERT_TRUE(app.tapSideMenuEntry(QStringLiteral("Logg ut")));
    auto confirm = app.alert(QStringLiteral("Logg ut"));
    ASSERT_TRUE(confirm);
    EXPECT_EQ(
        confirm->message(), QStringLiteral("Er du sikker på at du vil logge ut? Appen vil også lukke seg."));
    app.pressAlertButton(QStringLiteral("Logg ut"));
    QStringList kept = app.prefs().keys();
    kept.sort();
    EXPECT_EQ(kept, QStringList({ keys::isLoggedIn, keys::testMode, keys::username }));
    EXPECT_FALSE(app.prefs().boolValue(keys::isLoggedIn));
    // The password stays in the keychain, which is what lets the next start prefill the form. The
    // site token does not stay.
    EXPECT_EQ(app.keychain().password(keys::password), QStringLiteral("hemmelig"));
    EXPECT_FALSE(app.keychain().password(keys::myToken)) << "the site token goes with the session";
    EXPECT_TRUE(app.cookies().cookiesFor(QUrl(QStringLiteral("http://www.vakonett.test/"))).isEmpty());
    EXPECT_TRUE(app.cookies().cookiesFor(matchService).isEmpty());
    EXPECT_TRUE(app.alert(QStringLiteral("Avslutter app...")));
    EXPECT_EQ(app.find<ScrollView>(QStringLiteral("mainScroll")).frame().x(), app.screen().width());
    // Ending is deferred: right after the confirmation, only the closing alert is up and the main
    // screen is moved off. The process has exited by 0.8 s later.
    EXPECT_FALSE(app.hasExited());
    app.advance(0.8);
    EXPECT_EQ(app.process().exitStatus(), 0);
}

// After sign-out and a restart, the form is prefilled: the username comes from the kept preference
// and the password from the keychain. Because hasAgreed was wiped, a new sign-in asks for the
// terms again.
TEST(SignOut, TheNextStartIsPrefilledAndAsksForTheTermsAgain)
{
    AppHarness app;
    app.signInAndAgree();
    ASSERT_TRUE(app.tapSideMenuEntry(QStringLiteral("Logg ut")));
    app.pressAlertButton(QStringLiteral("Logg ut"));
    app.advance(1);
    app.restart();
    EXPECT_FALSE(app.session().isLoggedIn);
    app.tapText(QStringLiteral("Logg inn med din Vakonett-konto"));
    app.advance(0.5);
    EXPECT_EQ(app.find<TextField>(QStringLiteral("usernameText")).text(), QStringLiteral("kari@vako.no"));
    EXPECT_EQ(app.find<TextField>(QStringLiteral("passwordText")).text(), QStringLiteral("hemmelig"));
    app.tap(QStringLiteral("loginButton"));
    app.answer(Endpoint::Login, AppHarness::signInAnswer());
    EXPECT_TRUE(app.alert(QStringLiteral("Bruksvilkår")));
}

TEST(SignOut, DeactivationAsksFirst)
{
    AppHarness app;
    app.signInAndAgree();
    ASSERT_TRUE(app.tapSideMenuEntry(QStringLiteral("Deaktiver VakoMatch-profil")));
    auto alert = app.alert(QStringLiteral("Deaktivere VakoMatch-konto"));
    ASSERT_TRUE(alert);
    // The expected message ends with a space, and the comparison is exact. Only the confirmation
    // is checked; nothing is deactivated.
    EXPECT_EQ(
        alert->message(), QStringLiteral("Er du sikker på at du vil deaktivere VakoMatch-kontoen din? "));
    EXPECT_EQ(alert->buttonTitles(), QStringList({ "Avbryt", "Deaktiver konto" }));
}

TEST(SignIn, ForgottenPasswordAndRegistrationOpenThePopUpBrowser)
{
    AppHarness app;
    // Registration shows a notice first. Only after OK does the pop-up web view load the register
    // page and slide in to y 0. Closing it slides it back down to the screen height.
    ASSERT_TRUE(app.tapText(QStringLiteral("Bli medlem")));
    EXPECT_TRUE(app.alert(QStringLiteral("Viktig ang. registrering")));
    app.pressAlertButton(QStringLiteral("OK"));
    app.advance(0.6);
    auto web = std::dynamic_pointer_cast<WebView>(app.find(QStringLiteral("genericWebView")));
    ASSERT_TRUE(web);
    EXPECT_EQ(FakeWebEngine::pageOf(*web).loads().back().url,
        QUrl(QStringLiteral("http://www.vakonett.test/account/register")));
    EXPECT_EQ(app.find(QStringLiteral("genericMobView"))->frame().y(), 0);
    app.tap(QStringLiteral("closeMobWebButton"));
    app.advance(0.4);
    EXPECT_EQ(app.find(QStringLiteral("genericMobView"))->frame().y(), app.screen().height());

    ASSERT_TRUE(app.tapText(QStringLiteral("Glemt passord? Trykk her")));
    app.advance(0.6);
    // Opening the pop-up a second time leaves exactly one such view, so it is reused rather than
    // stacked; it then loads the recover page.
    EXPECT_EQ(app.findAll(QStringLiteral("genericMobView")).size(), 1u);
    EXPECT_EQ(FakeWebEngine::pageOf(app.find<WebView>(QStringLiteral("genericWebView"))).loads().back().url,
        QUrl(QStringLiteral("http://www.vakonett.test/password/recover")));
}

TEST(SignIn, TheUserListIsFetchedOnlyForASignedInMember)
{
    AppHarness app;
    // The match service refuses the list to a signed-out app: the start does not ask, signing in does.
    EXPECT_EQ(app.requestCount(Endpoint::GetAllUsers), 0);
    app.signIn();
    ASSERT_EQ(app.requestCount(Endpoint::GetAllUsers), 1);
    // Request ids grow in the order the requests are sent, so a lower login id shows the user list
    // is asked for only after the login request.
    EXPECT_LT(app.http().requestsTo(QStringLiteral("/php/tarvik_login.php"))[0].id,
        app.pending(Endpoint::GetAllUsers)->id);
    app.restart();
    // Right after the restart, before any time passes, the count is still one.
    EXPECT_EQ(app.requestCount(Endpoint::GetAllUsers), 1);
}
