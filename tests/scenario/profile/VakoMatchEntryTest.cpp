// Entering VakoMatch: activation, the own-picture check, and switching the profile off again.
#include "app/profile/VakoMatchEntry.h"
#include "ProfileFixture.h"
#include "app/account/SignOut.h"
#include "app/profile/OwnProfile.h"
#include "app/profile/ProfileWizard.h"
#include "app/shell/MainScreen.h"
#include "platform/ui/Button.h"

#include <gtest/gtest.h>

using namespace vk;
using namespace vk::profiletest;

namespace {
// Title of the alert shown when the member has no own picture; several tests look it up by this
// title.
const QString kPictureMissing = QStringLiteral("Profilbilde påkrevd");
} // namespace

TEST(VakoMatchEntry, ActivationSetsDefaultsSendsTheProfileAndLeadsAMemberWithoutPictureIntoEditing)
{
    auto app = memberApp();
    // The heart tap alone shows one alert with a confirm and a later button, records the section
    // as last opened and sends no update yet.
    ASSERT_TRUE(app->tap(QStringLiteral("heartButton")));
    ASSERT_EQ(app->alertTitles(), QStringList { QStringLiteral("VakoMatch") });
    EXPECT_EQ(app->alert(QStringLiteral("VakoMatch"))->buttonTitles(),
        (QStringList { QStringLiteral("Gå til VakoMatch"), QStringLiteral("Senere") }));
    EXPECT_EQ(app->prefs().textValue(keys::lastSection), QStringLiteral("vakomatch"));
    EXPECT_EQ(app->requestCount(Endpoint::UpdateProfile), 0);

    ASSERT_TRUE(app->pressAlertButton(QStringLiteral("Gå til VakoMatch")));
    // Pressing confirm sends the update with hasprofile YES and stores the search defaults and the
    // record with the profile on.
    const auto update = app->pending(Endpoint::UpdateProfile);
    ASSERT_TRUE(update);
    EXPECT_EQ(update->queryValue(QStringLiteral("hasprofile")), QStringLiteral("YES"));
    // Kari is a girl: she looks for boys, up to 100 km, every cohort and school.
    EXPECT_EQ(app->prefs().textValue(keys::searchGender), QStringLiteral("gutt"));
    EXPECT_EQ(app->prefs().floatValue(keys::searchDistance), 100);
    EXPECT_EQ(app->prefs().textValue(keys::searchKull), QStringLiteral("Alle"));
    EXPECT_EQ(app->prefs().textValue(keys::searchSchool), QStringLiteral("Alle skoler"));
    EXPECT_TRUE(RecordArchive::decodeUsers(*app->prefs().dataValue(keys::myUser)).value(0).hasProfile);

    // The placeholder picture: the profile screen opens and editing starts 0.4 s later at step 2.
    EXPECT_TRUE(app->alert(kPictureMissing));
    EXPECT_EQ(app->alert(kPictureMissing)->message(),
        QStringLiteral(
            "Det ser ikke ut til at du har noe profilbilde - dette er påkrevd for å bruke Vakomatch. "));
    EXPECT_TRUE(app->find(QStringLiteral("profileView")));
    // At 0.39 s step 2 is still absent; by 0.89 s editing has started with step 2 at x = 0 and the
    // picture holder present.
    app->advance(0.39);
    EXPECT_FALSE(app->find(QStringLiteral("setUpView2")));
    app->advance(0.5);
    EXPECT_EQ(app->section(), QStringLiteral("editProfile"));
    ASSERT_TRUE(app->find(QStringLiteral("setUpView2")));
    EXPECT_EQ(app->find<View>(QStringLiteral("setUpView2")).rectInRoot().x(), 0);
    EXPECT_TRUE(app->find(QStringLiteral("setUpProfilePicHolder")));
}

TEST(VakoMatchEntry, EditingThatArrivesAfterTheProfileScreenClosedChangesNothing)
{
    MyUser user = withPicture(kari());
    // The picture is the member site's address with a trailing slash, which counts as no own
    // picture, so the heart leads to the missing-picture alert and the delayed editing.
    user.profilePic = QStringLiteral("http://www.vakonett.test/");
    auto app = memberApp(user);
    ASSERT_TRUE(app->tap(QStringLiteral("heartButton")));
    ASSERT_TRUE(app->pressAlertButton(QStringLiteral("OK")));
    // The profile screen is closed before the delayed editing would start; one second later
    // nothing has opened and the section is home.
    ASSERT_TRUE(app->tap(QStringLiteral("closeProfileViewButton")));
    app->advance(1);
    EXPECT_FALSE(app->find(QStringLiteral("profileView")));
    EXPECT_FALSE(app->find(QStringLiteral("setUpView2")));
    EXPECT_EQ(app->section(), QStringLiteral("home"));
}

TEST(VakoMatchEntry, OwnPictureCheck)
{
    const QString live = QStringLiteral("http://www.vakonett.test");
    // Worked rows: a .JPG ending passes, the site's address alone or with a slash fails, a picture
    // path under the site passes, an address without a picture ending fails, and so does an empty
    // one; 1,000 x's plus .png, 1,004 characters, pass, and one more character fails.
    const struct
    {
        QString picture;
        bool hasPicture;
    } cases[] = {
        { QStringLiteral("http://match.test/php/images/image.JPG"), true }, // checked in lower case
        { live + QStringLiteral("/"), false },
        { live, false },
        { live + QStringLiteral("/p/a.gif"), true },
        { QStringLiteral("http://match.test/php/images/imagekari"), false },
        { QString(), false },
        { QString(1000, QLatin1Char('x')) + QStringLiteral(".png"), true },
        { QString(1001, QLatin1Char('x')) + QStringLiteral(".png"), false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.picture.left(60).toStdString());
        EXPECT_EQ(VakoMatchEntry::hasOwnPicture(c.picture, live), c.hasPicture);
    }
    // The same check decides the way into the section.
    for (const auto &c : { cases[0], cases[1] }) {
        MyUser user = withPicture(kari());
        user.profilePic = c.picture;
        auto app = memberApp(user);
        ASSERT_TRUE(app->tap(QStringLiteral("heartButton")));
        EXPECT_EQ(bool(app->alert(kPictureMissing)), !c.hasPicture);
        EXPECT_EQ(bool(app->find(QStringLiteral("profileView"))), !c.hasPicture);
        // With a picture the heart goes to the cards, without one to the profile screen; the heart
        // is selected either way.
        EXPECT_EQ(app->section(), c.hasPicture ? QStringLiteral("viewMatches") : QStringLiteral("profile"));
        EXPECT_TRUE(app->find<Button>(QStringLiteral("heartButton")).isSelected());
    }
}

TEST(VakoMatchEntry, OfflineTheSectionStaysShut)
{
    auto app = memberApp(withPicture(kari()));
    // Marking the session unreachable before the tap keeps the section shut: only the offline
    // alert, no last section saved and the heart not selected.
    app->session().isReachable = false;
    ASSERT_TRUE(app->tap(QStringLiteral("heartButton")));
    EXPECT_EQ(app->alertTitles(), QStringList { QStringLiteral("Ingen internettilkobling") });
    EXPECT_NE(app->prefs().textValue(keys::lastSection), QStringLiteral("vakomatch"));
    EXPECT_FALSE(app->find<Button>(QStringLiteral("heartButton")).isSelected());
}

TEST(VakoMatchEntry, DeactivatingThenPressingTheHeartOffersActivationAgain)
{
    for (const bool fails : { false, true }) {
        SCOPED_TRACE(fails ? "request fails" : "request answered");
        auto app = memberApp(withPicture(kari()));
        ASSERT_TRUE(app->tapSideMenuEntry(QStringLiteral("Deaktiver VakoMatch-profil")));
        ASSERT_TRUE(app->pressAlertButton(QStringLiteral("Deaktiver konto")));
        // The profile is switched off locally at the press, before the service has answered.
        EXPECT_FALSE(app->prefs().boolValue(keys::hasProfile));
        // The deactivation request names the member by its user id.
        ASSERT_EQ(app->pending(Endpoint::DeactivateAccount)->queryValue(QStringLiteral("userid")),
            QStringLiteral("42"));
        if (fails)
            app->fail(Endpoint::DeactivateAccount);
        else
            app->answer(Endpoint::DeactivateAccount, "<html>500</html>", 500); // any answer counts
        // Only a failed request gets the failure alert; an answered one gets the success alert.
        const QString outcome
            = fails ? QStringLiteral("Deaktivering mislyktes") : QStringLiteral("VakoMatch deaktivert");
        ASSERT_TRUE(app->alert(outcome));
        ASSERT_TRUE(app->pressAlertButton(QStringLiteral("OK")));
        // The strip beside the side menu closes it.
        ASSERT_TRUE(app->tap(QStringLiteral("bigSideMenuButton")));
        app->advance(0.5);

        ASSERT_TRUE(app->tap(QStringLiteral("heartButton")));
        EXPECT_TRUE(app->alert(QStringLiteral("VakoMatch")));
        // Also after a restart, which reopens the section: the archived record no longer says the profile is
        // on.
        app->restart();
        app->advance(1);
        // After the restart the activation alert is the only alert shown.
        EXPECT_EQ(app->alertTitles(), QStringList { QStringLiteral("VakoMatch") });
    }
}
