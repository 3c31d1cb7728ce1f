// The site token, the hidden web sign-in and the e-mail check.
#include "app/account/SiteToken.h"
#include "AppHarness.h"
#include "app/matching/CandidateSearch.h"
#include "app/model/PreferenceKeys.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace vk;

namespace {
QList<WebRequest> appLogins(AppHarness &app)
{
    const auto &loads = app.webPage(QStringLiteral("loginWebView")).loads();
    return QList<WebRequest>(loads.begin(), loads.end());
}
} // namespace

TEST(SiteToken, DeviceRegistrationFetchesATokenAndSignsInOnTheLiveSite)
{
    AppHarness app;
    app.signInAndAgree();
    app.cookies().setCookie(QNetworkCookie("old", "1"), QUrl(QStringLiteral("http://www.vakonett.test/")));
    app.http().respondTo(QStringLiteral("/php/getToken.php"), QByteArrayLiteral("fresh token/+"));
    ASSERT_TRUE(app.answer(Endpoint::UpdateDeviceToken, QByteArrayLiteral("OK")));
    const auto tokenRequest = app.http().requestsTo(QStringLiteral("/php/getToken.php"));
    ASSERT_EQ(tokenRequest.size(), 1);
    EXPECT_TRUE(tokenRequest[0].synchronous);
    EXPECT_EQ(tokenRequest[0].queryValue(QStringLiteral("email")), QStringLiteral("kari@vako.no"));
    EXPECT_EQ(tokenRequest[0].queryValue(QStringLiteral("password")), QStringLiteral("hemmelig"));
    EXPECT_EQ(app.keychain().password(keys::myToken), QStringLiteral("fresh token/+"));
    EXPECT_FALSE(app.prefs().contains(keys::myToken));
    EXPECT_TRUE(app.prefs().dateValue(keys::updateDate));

    const auto logins = appLogins(app);
    ASSERT_FALSE(logins.isEmpty());
    EXPECT_EQ(logins.last().url.toEncoded(),
        QByteArray(
            "http://appuser:apppassword@www.vakonett.test/appapi/app_login/?token=fresh%20token%2F%2B"));
    EXPECT_EQ(logins.last().headers.value(0), qMakePair(QByteArray("Cookie"), QByteArray("old=1")));
}

TEST(SiteToken, WithoutATokenTheWebSignInFetchesOneAndTriesAgain)
{
    AppHarness app;
    app.signInAndAgree();
    app.keychain().remove(keys::myToken);
    app.http().respondTo(QStringLiteral("/php/getToken.php"), QByteArrayLiteral("new-token"));
    const auto before = appLogins(app).size();
    app.siteToken().gotoAppLogin();
    ASSERT_EQ(appLogins(app).size(), before + 1);
    EXPECT_TRUE(appLogins(app).last().url.toString().endsWith(QStringLiteral("token=new-token")));
}

TEST(SiteToken, AnEmptyTokenAnswerDoesNotAskForeverAndAFailureDoesNothing)
{
    AppHarness app;
    app.signInAndAgree();
    app.keychain().remove(keys::myToken);
    app.http().respondTo(QStringLiteral("/php/getToken.php"), QByteArray());
    const auto before = appLogins(app).size();
    app.siteToken().gotoAppLogin();
    EXPECT_EQ(app.http().requestsTo(QStringLiteral("/php/getToken.php")).size(), 1);
    EXPECT_EQ(appLogins(app).size(), before);

    app.http().failNext(QStringLiteral("/php/getToken.php"));
    app.siteToken().updateToken();
    EXPECT_EQ(appLogins(app).size(), before);
}

TEST(SiteToken, WithoutAStoredPasswordNoTokenIsAskedFor)
{
    AppHarness app;
    app.signInAndAgree();
    app.keychain().remove(keys::password);
    app.restart();
    ASSERT_TRUE(app.session().isLoggedIn);
    // The signed-in start registers the device, whose success would ask for a token.
    ASSERT_TRUE(app.answer(Endpoint::UpdateDeviceToken, QByteArrayLiteral("OK")));
    app.siteToken().updateToken();
    EXPECT_EQ(app.requestCount(Endpoint::GetToken), 0);
}

TEST(SiteToken, AnOutsizedOrErrorAnswerIsNotKeptAsTheToken)
{
    struct Case
    {
        const char *what;
        QByteArray body;
        int status;
    };
    const Case cases[] = {
        { "10 MB of text", QByteArray(10'000'000, 't'), 200 },
        { "an error page", QByteArrayLiteral("<html>Internal Server Error</html>"), 500 },
        { "a refusal", QByteArrayLiteral("denied"), 403 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        AppHarness app;
        app.signInAndAgree();
        app.http().respondTo(QStringLiteral("/php/getToken.php"), c.body, c.status);
        app.siteToken().updateToken();
        EXPECT_EQ(app.keychain().password(keys::myToken), QStringLiteral("tok+en/1="));
    }
}

TEST(SiteToken, InTestModeTheWebSignInMovesToTheLiveSite)
{
    AppHarness app({ .launch = false });
    app.prefs().setBool(keys::testMode, true);
    app.launch();
    EXPECT_EQ(app.session().baseURL, QStringLiteral("http://test.vakonett.test"));
    app.signInAndAgree();
    app.http().respondTo(QStringLiteral("/php/getToken.php"), QByteArrayLiteral("t"));
    app.answer(Endpoint::UpdateDeviceToken, QByteArrayLiteral("OK"));
    EXPECT_EQ(app.session().baseURL, QStringLiteral("http://www.vakonett.test"));
}

namespace {
// Runs the e-mail check up to the comparison, with the member site answering `siteAddress`.
void checkEmail(AppHarness &app, const QByteArray &siteAddress)
{
    app.http().respondTo(QStringLiteral("/appapi/eval_login/"),
        QByteArrayLiteral(R"({"message":"SUCCESS","data":"enc-mail"})"));
    app.siteToken().gotoAppLogin();
    ASSERT_TRUE(app.answer(Endpoint::EncryptUserId, QByteArrayLiteral("enc-id")));
    ASSERT_TRUE(app.answer(Endpoint::DecryptUserEmail, siteAddress));
}
} // namespace

TEST(EmailSync, AnAddressChangedOnlyInLetterCaseSignsOutAfterOK)
{
    AppHarness app;
    app.signInAndAgree();
    checkEmail(app, QByteArrayLiteral("Kari@vako.no"));
    const auto lookup = app.http().requestsTo(QStringLiteral("/appapi/eval_login/"));
    ASSERT_EQ(lookup.size(), 1);
    EXPECT_TRUE(lookup[0].synchronous);
    EXPECT_EQ(lookup[0].field(QStringLiteral("token")), QStringLiteral("enc-id"));
    EXPECT_FALSE(lookup[0].request.url.toString().contains(QStringLiteral("apppassword")));
    EXPECT_EQ(app.http().requestsTo(QStringLiteral("/php/decryptUserEmail.php"))[0].queryValue(
                  QStringLiteral("userid")),
        QStringLiteral("enc-mail"));
    const auto update = app.pending(Endpoint::UpdateUserEmail);
    ASSERT_TRUE(update);
    EXPECT_EQ(update->queryValue(QStringLiteral("email")), QStringLiteral("Kari@vako.no"));
    app.answer(Endpoint::UpdateUserEmail, QByteArrayLiteral("whatever"));
    auto alert = app.alert(QStringLiteral("Du har blitt logget ut"));
    ASSERT_TRUE(alert);
    EXPECT_EQ(
        alert->message(), QStringLiteral("Vennligst bekreft kontoopplysninger på nytt ved å logge inn"));
    app.advance(5);
    EXPECT_TRUE(app.session().isLoggedIn);
    app.pressAlertButton(QStringLiteral("OK"));
    EXPECT_FALSE(app.session().isLoggedIn);
    app.advance(1);
    EXPECT_TRUE(app.hasExited());
}

TEST(EmailSync, TheSameAddressOrAnAnswerThatIsNoAddressChangesNothing)
{
    for (const QByteArray &answer :
        { QByteArrayLiteral("kari@vako.no"), QByteArrayLiteral("Fant ikke brukeren"),
            // An error page that names an address, and an address cut short.
            QByteArrayLiteral("<html><body>Contact webmaster@localhost.test</body></html>"),
            QByteArrayLiteral("kari@v") }) {
        AppHarness app;
        app.signInAndAgree();
        checkEmail(app, answer);
        EXPECT_FALSE(app.pending(Endpoint::UpdateUserEmail)) << answer.toStdString();
        EXPECT_TRUE(app.alertTitles().isEmpty());
    }
}

TEST(EmailSync, ARefusedLookupEndsTheCheck)
{
    AppHarness app;
    app.signInAndAgree();
    app.http().respondTo(
        QStringLiteral("/appapi/eval_login/"), QByteArrayLiteral(R"({"message":"AUTH FAILED"})"));
    app.siteToken().gotoAppLogin();
    app.answer(Endpoint::EncryptUserId, QByteArrayLiteral("enc-id"));
    EXPECT_EQ(app.requestCount(Endpoint::DecryptUserEmail), 0);
}

namespace {
const QByteArray kNoSession = QByteArrayLiteral("Feil: du er ikke logget inn");
const QString kTokenPath = QStringLiteral("/php/getToken.php");
} // namespace

TEST(MatchSession, RequestsRefusedAfterARestartOpenOneSessionAndGoAgain)
{
    AppHarness app;
    app.signInAndAgree();
    // The session cookie lives in memory only: the new process has none until the site-token answer.
    app.restart();
    ASSERT_TRUE(app.answer(Endpoint::GetAllUsers, kNoSession, 403));
    ASSERT_TRUE(app.answer(Endpoint::UpdateDeviceToken, kNoSession, 403));
    const auto renewals = app.http().requestsTo(kTokenPath);
    ASSERT_EQ(renewals.size(), 1);
    EXPECT_FALSE(renewals[0].synchronous);
    EXPECT_EQ(renewals[0].queryValue(QStringLiteral("email")), QStringLiteral("kari@vako.no"));
    EXPECT_EQ(renewals[0].queryValue(QStringLiteral("password")), QStringLiteral("hemmelig"));
    EXPECT_EQ(app.requestCount(Endpoint::GetAllUsers), 1);

    ASSERT_TRUE(app.http().answer(kTokenPath, QByteArrayLiteral("tok")));
    EXPECT_EQ(app.requestCount(Endpoint::GetAllUsers), 2);
    EXPECT_EQ(app.requestCount(Endpoint::UpdateDeviceToken), 2);
    // The features get the answers to the second sending as they would have got the first.
    const QByteArray users = QByteArrayLiteral(
        R"({"users":[{"userId":"7","randId":"r7","displayName":"Nora","age":"18","sex":"jente","lat":59.9,"lon":10.7}]})");
    ASSERT_TRUE(app.answer(Endpoint::GetAllUsers, users));
    app.advance(1);
    EXPECT_EQ(app.search().allUsersArray().size(), 1);
    app.http().respondTo(kTokenPath, QByteArrayLiteral("site token"));
    ASSERT_TRUE(app.answer(Endpoint::UpdateDeviceToken, QByteArrayLiteral("OK")));
    EXPECT_EQ(app.keychain().password(keys::myToken), QStringLiteral("site token"));
    EXPECT_TRUE(app.alertTitles().isEmpty());
}
