// The session's lifecycle: a fresh sign-in starts what a signed-in start starts, with the member known
// from the first request on; signing out stops it again.
#include "../chat/ChatApp.h"
#include "AppHarness.h"
#include "app/model/PreferenceKeys.h"
#include "platform/ui/Button.h"

#include <gtest/gtest.h>

using namespace vk;
using namespace vk::test;

namespace {

// Requests that name a member ("userid", "fromid", "userid1") without one.
QStringList requestsWithoutMember(const AppHarness &app)
{
    QStringList found;
    for (const RecordedRequest &r : app.http().requests()) {
        for (const char *key : { "userid", "fromid", "userid1" }) {
            const auto value = r.queryValue(QString::fromLatin1(key));
            if (value && value->isEmpty())
                found << r.path();
        }
    }
    return found;
}

QByteArray answerOf(const QString &sex)
{
    return AppHarness::signInAnswer({ { QStringLiteral("sex"), sex } });
}

bool isSelected(const AppHarness &app, const QString &tab)
{
    const auto button = std::dynamic_pointer_cast<Button>(app.find(tab));
    return button && button->isSelected();
}

} // namespace

TEST(SessionLifecycle, AFreshSignInStartsWhatASignedInStartStarts)
{
    // Once signed in by the form, once by a start that finds the stored sign-in.
    for (const bool restart : { false, true }) {
        SCOPED_TRACE(restart ? "signed-in start" : "fresh sign-in");
        AppHarness app;
        app.signInAndAgree();
        if (restart) {
            app.restart();
            app.advance(1);
        }

        const auto poll = app.pending(Endpoint::GetMyMatches);
        ASSERT_TRUE(poll) << "the match poll runs for a member with a profile";
        EXPECT_EQ(poll->queryValue(QStringLiteral("userid")), QStringLiteral("42"));
        const auto device = app.pending(Endpoint::UpdateDeviceToken);
        ASSERT_TRUE(device);
        EXPECT_EQ(device->queryValue(QStringLiteral("userid")), QStringLiteral("42"));
        EXPECT_EQ(app.requestCount(Endpoint::UpdateDeviceToken), 1);
        EXPECT_EQ(app.requestCount(Endpoint::GetAllUsers), 1);

        // The registration brings the site token and the e-mail check, with the member's id.
        app.answer(Endpoint::UpdateDeviceToken, "ok");
        if (app.pending(Endpoint::GetToken))
            app.answer(Endpoint::GetToken, "tok");
        app.advance(1);

        // A new match shows its banner without a restart.
        app.pictures().setPicture(pictureOf(match(9)), QImage(40, 40, QImage::Format_RGB32));
        // The sign-in answer's match, as the app holds it, and a new one.
        const MyMatch known = app.member().myMatches.value(0);
        app.answer(Endpoint::GetMyMatches, matchesAnswer({ known, match(9) }));
        app.advance(0.5);
        EXPECT_EQ(bannerText(app), QStringLiteral("Du og Navn9 er en match!"));

        // The recruitment check half a minute after the start of the session.
        app.advance(30);
        const auto checks = app.http().requestsTo(QStringLiteral("/php/getRecruitments.php"));
        ASSERT_EQ(checks.size(), 1);
        EXPECT_EQ(checks[0].queryValue(QStringLiteral("userid")), QStringLiteral("42"));

        EXPECT_EQ(requestsWithoutMember(app), QStringList());
    }
}

TEST(SessionLifecycle, TheSearchLooksForTheOppositeSexOfTheMemberSignedIn)
{
    struct Case
    {
        QString sex;
        QString searched;
    };
    const Case cases[] = { { QStringLiteral("gutt"), QStringLiteral("jente") },
        { QStringLiteral("jente"), QStringLiteral("gutt") } };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sex.toStdString());
        AppHarness app;
        // The sign-in form loads the search preferences before the member is known.
        app.signIn(answerOf(c.sex));
        EXPECT_EQ(app.member().searchGender, c.searched);
        EXPECT_EQ(app.prefs().textValue(keys::searchGender), c.searched);
        app.restart();
        EXPECT_EQ(app.member().searchGender, c.searched);
    }

    // A choice the member made stays.
    AppHarness app;
    app.prefs().setText(keys::searchGender, QStringLiteral("jente"));
    app.signIn(answerOf(QStringLiteral("jente")));
    EXPECT_EQ(app.member().searchGender, QStringLiteral("jente"));
}

TEST(SessionLifecycle, TheHeartRightAfterASignInFindsTheProfile)
{
    AppHarness app;
    app.signInAndAgree();
    ASSERT_TRUE(app.tap(QStringLiteral("heartButton")));
    app.advance(0.1);
    EXPECT_FALSE(app.alert(QStringLiteral("VakoMatch"))) << app.alertTitles().join(u',').toStdString();
}

TEST(SessionLifecycle, RefusingTheTermsAtOnceKeepsTheSignInForTheNextStart)
{
    AppHarness app;
    app.signIn();
    ASSERT_TRUE(app.pressAlertButton(QStringLiteral("Godtar ikke")));
    EXPECT_TRUE(app.hasExited());
    app.restart();
    app.advance(1);
    EXPECT_TRUE(app.session().isLoggedIn);
    EXPECT_EQ(app.member().myUser.userID, QStringLiteral("42"));
    EXPECT_TRUE(app.alert(QStringLiteral("Bruksvilkår"))) << "the terms are asked again";
}

TEST(SessionLifecycle, LeavingTheSearchForHomeLeavesTheHomeTabSelected)
{
    AppHarness app;
    app.signIn(AppHarness::signInAnswer(
        { { QStringLiteral("profilepic"), QStringLiteral("http://match.test/php/images/me.jpg") } }));
    app.pressAlertButton(QStringLiteral("Godtar"));
    ASSERT_TRUE(app.tap(QStringLiteral("heartButton")));
    app.advance(0.5);
    if (app.alert(QStringLiteral("Posisjonering")))
        app.pressAlertButton(QStringLiteral("Avbryt"));
    app.advance(2);
    // The searching screen's "Avbryt" leads to the profile; closing it goes home.
    ASSERT_TRUE(app.tap(QStringLiteral("loadingCancelButton")));
    app.advance(1);
    ASSERT_TRUE(app.tap(QStringLiteral("closeProfileViewButton")));
    app.advance(5);
    EXPECT_TRUE(isSelected(app, QStringLiteral("homeButton")));
    EXPECT_FALSE(isSelected(app, QStringLiteral("heartButton")));
}

TEST(SessionLifecycle, SigningOutStopsWhatTheSessionStarted)
{
    AppHarness app;
    app.signInAndAgree();
    app.answer(Endpoint::GetMyMatches, matchesAnswer({}));
    ASSERT_TRUE(app.tapSideMenuEntry(QStringLiteral("Logg ut")));
    app.pressAlertButton(QStringLiteral("Logg ut"));
    const int polls = app.requestCount(Endpoint::GetMyMatches);
    app.advance(60);
    EXPECT_EQ(app.requestCount(Endpoint::GetMyMatches), polls);
    EXPECT_EQ(app.requestCount(Endpoint::GetRecruitments), 0);
    EXPECT_FALSE(app.clock().hasPending(QStringLiteral("askToVerve")));
}

TEST(Navigation, RecruitingFromTheMatchingSectionReopensItAtTheNextStart)
{
    AppHarness app;
    app.signIn(AppHarness::signInAnswer(
        { { QStringLiteral("profilepic"), QStringLiteral("http://match.test/php/images/me.jpg") } }));
    app.pressAlertButton(QStringLiteral("Godtar"));
    app.prefs().setBool(keys::canAccessLocation, true);
    app.location().setAuthorizationStatus(AuthorizationStatus::AuthorizedAlways);
    ASSERT_TRUE(app.tap(QStringLiteral("heartButton")));
    app.advance(0.5);
    ASSERT_EQ(app.section(), QStringLiteral("viewMatches")) << app.alertTitles().join(u',').toStdString();
    // The tab bar's "verv venner" (the searching screen lies over the bar until the first cards come).
    app.press(QStringLiteral("mainVerveButton"));
    app.advance(0.5);
    ASSERT_TRUE(app.tap(QStringLiteral("verveCloseButton")));
    app.advance(0.5);
    // Stored by the name the start reopens.
    EXPECT_EQ(app.prefs().textValue(keys::lastSection), QStringLiteral("vakomatch"));
    // The next process reopens the matching section, whose search first checks the platform's permission
    // (a new fake process has none).
    app.restart();
    app.advance(1);
    EXPECT_TRUE(app.alert(QStringLiteral("Stedstjenester avslått")))
        << app.alertTitles().join(u',').toStdString();
}
