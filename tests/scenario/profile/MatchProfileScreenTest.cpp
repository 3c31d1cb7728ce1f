// The match-profile screen: built from the record and the stored preferences, edited in place, closed.
#include "app/profile/MatchProfileScreen.h"
#include "ProfileFixture.h"
#include "app/profile/OwnProfile.h"
#include "app/profile/ProfileWizard.h"
#include "app/profile/VakoMatchEntry.h"
#include "app/shell/MainScreen.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/TouchRouter.h"

#include <gtest/gtest.h>

using namespace vk;
using namespace vk::profiletest;

namespace {
// Passes prepare on to memberApp, which the first test uses to seed Preferences before the screen
// exists. It then opens the own profile and advances 0.3 s so the opening animation has finished
// before any frame, label or button state is read.
std::unique_ptr<AppHarness> profileOpen(
    const MyUser &user, const std::function<void(Preferences &)> &prepare = {})
{
    auto app = memberApp(user, { 375, 667 }, prepare);
    app->ownProfile().gotoProfile();
    app->advance(0.3);
    return app;
}

QString labelText(AppHarness &app, const QString &name)
{
    return app.find<Label>(name).text();
}
} // namespace

// Each case stores only the keys it names, so the empty fields test the defaults. With nothing
// stored, the slider and stored distance come out as 200 and the label reads "Alle". A stored
// 199.6 keeps the slider at 199.6 while the label rounds to "200 Km". In every case the screen
// also sets hasProfile.
TEST(MatchProfileScreen, PreferencesComeFromWhatIsStored)
{
    const struct
    {
        std::optional<double> distance;
        std::optional<QString> gender;
        std::optional<QString> kull;
        double slider;
        QString label;
        QString selected; // the chosen gender button, or none
        QString kullTitle;
        QString searchKull;
    } cases[] = {
        // Nothing stored: loading the preferences at start-up, before the member is known, chose "gutt".
        { {}, {}, {}, 200, QStringLiteral("Alle"), QStringLiteral("smallBoyButton"), QStringLiteral("Alle"),
            QStringLiteral("Alle") },
        { 35, QStringLiteral("gutt"), QStringLiteral("Vako 2016"), 35, QStringLiteral("35 Km"),
            QStringLiteral("smallBoyButton"), QStringLiteral("Alle"), QStringLiteral("Vako 2016") },
        { 199.6, QStringLiteral("jente"), {}, 199.6, QStringLiteral("200 Km"),
            QStringLiteral("smallGirlButton"), QStringLiteral("Alle"), QStringLiteral("Alle") },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label.toStdString());
        // The seeding runs before the screen is built, so the values checked below are the ones it
        // read at start-up, not values changed afterwards.
        auto app = profileOpen(withPicture(kari()), [&](Preferences &prefs) {
            if (c.distance)
                prefs.setFloat(keys::searchDistance, *c.distance);
            if (c.gender)
                prefs.setText(keys::searchGender, *c.gender);
            if (c.kull)
                prefs.setText(keys::searchKull, *c.kull);
        });
        // The distance goes through setFloat, and 199.6 is not exact as a float, so the slider,
        // the stored value and member().searchDistance are compared within 1e-4 rather than for
        // equality.
        EXPECT_NEAR(app->find<Slider>(QStringLiteral("avstandSlider")).value(), c.slider, 1e-4);
        EXPECT_EQ(labelText(*app, QStringLiteral("avstandValueLabel")), c.label);
        EXPECT_NEAR(app->prefs().floatValue(keys::searchDistance), c.slider, 1e-4);
        EXPECT_NEAR(app->member().searchDistance, c.slider, 1e-4);
        // Both gender buttons are checked in each case, so a case also fails when the other button
        // is left selected.
        for (const QString &name : { QStringLiteral("smallBoyButton"), QStringLiteral("smallGirlButton") })
            EXPECT_EQ(app->find<Button>(name).isSelected(), name == c.selected) << name.toStdString();
        // The small cohort button always reads "Alle" in these cases, even when "Vako 2016" is
        // stored, while member().searchKull carries the stored value.
        EXPECT_EQ(app->find<Button>(QStringLiteral("smallKullButton")).currentTitle(), c.kullTitle);
        EXPECT_EQ(app->member().searchKull, c.searchKull);
        EXPECT_TRUE(app->prefs().boolValue(keys::hasProfile));
    }
}

TEST(MatchProfileScreen, ShowsTheMemberAndItsControlsWork)
{
    MyUser user = withPicture(kari());
    user.profilePic = QStringLiteral("http://www.vakonett.test");
    auto app = profileOpen(user);
    // H comes from the harness screen, so the full-height frame and the search button's bottom
    // offset follow the screen rather than a fixed 667.
    const double H = app->screen().height();
    EXPECT_EQ(app->find<View>(QStringLiteral("profileView")).frame(), QRectF(0, 0, 375, H));
    EXPECT_EQ(labelText(*app, QStringLiteral("profileNameLine")), QStringLiteral("Kari, 19 år"));
    EXPECT_EQ(app->find<TextView>(QStringLiteral("infoTextView")).text(), QStringLiteral("Hei!"));
    // The member site's placeholder: the missing-picture image in the circle and in the header.
    EXPECT_EQ(app->find<ImageView>(QStringLiteral("smallProfilePicHolder")).image().name(),
        QStringLiteral("missingimage.png"));
    EXPECT_EQ(
        app->find<ImageView>(QStringLiteral("profBack")).image().name(), QStringLiteral("missingimage.png"));
    // The search button sits 60 points above the bottom with a 10-point inset on each side, so it
    // is 375 - 20 = 355 wide.
    EXPECT_EQ(app->find(QStringLiteral("mainSearchButton"))->frame(), QRectF(10, H - 60, 355, 50));

    // tap reports whether a view received the touch. ASSERT stops the test when the button could
    // not be hit, because the preference checks after it would then mean nothing.
    ASSERT_TRUE(app->tap(QStringLiteral("smallBoyButton")));
    EXPECT_EQ(app->prefs().textValue(keys::searchGender), QStringLiteral("gutt"));
    EXPECT_TRUE(app->member().hasUpdatedSearchPrefs);
    // Choosing the girl button clears the boy button, so the two act as a single choice, and
    // member().searchGender follows the last tap.
    ASSERT_TRUE(app->tap(QStringLiteral("smallGirlButton")));
    EXPECT_FALSE(app->find<Button>(QStringLiteral("smallBoyButton")).isSelected());
    EXPECT_EQ(app->member().searchGender, QStringLiteral("jente"));

    // The header button lies over the circle: touching the picture starts editing at step 2.
    const QPointF picture = app->find(QStringLiteral("smallProfilePicHolder"))->rectInRoot().center();
    // Hit-testing at the circle's centre proves that the header button lies on top. The raw touch
    // below therefore reaches that button and not the image view.
    EXPECT_EQ(app->screen().window()->hitTest(picture)->name(), QStringLiteral("profileHeaderButton"));
    app->screen().touches().touchBegan(picture);
    app->screen().touches().touchEnded(picture);
    app->advance(0.3);
    EXPECT_EQ(app->section(), QStringLiteral("editProfile"));
    // Unlike the edit button, which first asks "Redigere profil?", touching the picture opens
    // editing without any alert.
    EXPECT_TRUE(app->alertTitles().isEmpty());
}

TEST(MatchProfileScreen, EditingRefreshesTheScreenInPlace)
{
    auto app = profileOpen(withPicture(kari()));
    // Both positions are recorded before editing, so the shift caused by the longer info text can
    // be measured afterwards.
    const double sepBefore = app->find(QStringLiteral("sep"))->frame().y();
    const double kjonnBefore = app->findText(QStringLiteral("Kjønn"))->frame().y();
    ASSERT_TRUE(app->tap(QStringLiteral("editProfileButton")));
    ASSERT_TRUE(app->alert(QStringLiteral("Redigere profil?")));
    ASSERT_TRUE(app->pressAlertButton(QStringLiteral("Rediger profil")));
    EXPECT_EQ(app->section(), QStringLiteral("editProfile"));
    app->advance(0.3);
    // While the wizard is up, the search button is hidden (alpha 0). It is back at alpha 1 once
    // the wizard completes.
    EXPECT_EQ(app->find(QStringLiteral("mainSearchButton"))->alpha(), 0);
    ASSERT_TRUE(app->tap(QStringLiteral("setup2NextButton")));
    app->advance(0.3);
    EXPECT_EQ(app->section(), QStringLiteral("editProfile"));

    TextField &name = app->find<TextField>(QStringLiteral("displayNameText"));
    name.setText(QStringLiteral("Kari N"));
    // The wizard's views are gone once it completes: the test keeps the text, not the view.
    const QString infoText
        = QStringLiteral("Glad i ski, fotball og lange sommerkvelder.\nVako neste år!\nHilsen Kari");
    app->find<TextView>(QStringLiteral("setupInfoTextView")).setText(infoText);
    ASSERT_TRUE(app->tap(QStringLiteral("completeButton")));
    EXPECT_EQ(app->section(), QStringLiteral("profile"));
    app->advance(0.3);
    EXPECT_FALSE(app->find(QStringLiteral("setUpView2")));
    EXPECT_EQ(labelText(*app, QStringLiteral("profileNameLine")), QStringLiteral("Kari N, 19 år"));
    const auto shown = std::dynamic_pointer_cast<TextView>(app->find(QStringLiteral("infoTextView")));
    EXPECT_EQ(shown->text(), infoText);
    // The longer text makes the info view taller, so the separator moves down by grew. The "Kjønn"
    // heading moves by the same amount, and editImage sits 10 points below the text view's new
    // bottom.
    const double grew = app->find(QStringLiteral("sep"))->frame().y() - sepBefore;
    EXPECT_GT(grew, 0);
    EXPECT_EQ(app->find(QStringLiteral("editImage"))->frame().y(), shown->frame().bottom() + 10);
    EXPECT_EQ(app->findText(QStringLiteral("Kjønn"))->frame().y(), kjonnBefore + grew);
    EXPECT_EQ(app->find(QStringLiteral("mainSearchButton"))->alpha(), 1);
    // The UpdateProfile request is still pending with the new display name, so the screen shows
    // the edit without waiting for a server answer.
    EXPECT_EQ(app->pending(Endpoint::UpdateProfile)->queryValue(QStringLiteral("displayname")),
        QStringLiteral("Kari N"));
}

TEST(MatchProfileScreen, ClosingWithoutCandidatesLeadsHomeAndClearsTheScreen)
{
    auto app = profileOpen(withPicture(kari()));
    ASSERT_TRUE(app->tap(QStringLiteral("closeProfileViewButton")));
    EXPECT_EQ(app->section(), QStringLiteral("home"));
    app->advance(0.3);
    // After 0.3 s the view has slid down to y equal to the screen height. It is still present
    // until a further 0.02 s, after which it and the search button are removed.
    EXPECT_EQ(app->find<View>(QStringLiteral("profileView")).frame().y(), app->screen().height());
    app->advance(0.02);
    EXPECT_FALSE(app->find(QStringLiteral("profileView")));
    EXPECT_FALSE(app->find(QStringLiteral("mainSearchButton")));
    EXPECT_FALSE(app->find(QStringLiteral("profileView")));
    // Opening again builds it afresh.
    app->ownProfile().gotoProfile();
    app->advance(0.3);
    // Exactly one name line after reopening shows that no part of the earlier screen was left
    // behind.
    EXPECT_EQ(app->findAll(QStringLiteral("profileNameLine")).size(), 1u);
}
