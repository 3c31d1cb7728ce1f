// What the profile screens tell the rest of the app reaches the features that act on it.
#include "ProfileFixture.h"
#include "app/profile/Gallery.h"
#include "app/profile/OwnProfile.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TextField.h"

#include <gtest/gtest.h>

using namespace vk;
using namespace vk::profiletest;

namespace {

// Gives a launched member app with its own profile screen open: memberApp has already advanced the
// clock by 1 s, and the further 0.3 s here lets the profile screen's opening run before a test
// taps on it.
std::unique_ptr<AppHarness> profileOpen(const MyUser &user)
{
    auto app = memberApp(user);
    app->ownProfile().gotoProfile();
    app->advance(0.3);
    return app;
}

// The match poll that starts with the session answered, so that the next fetch is a request of its own.
void settleMatchPoll(AppHarness &app)
{
    // Answers only a poll that is still pending, with an empty list; a failed ASSERT ends just
    // this helper, so the calling test goes on and still reports its own expectations.
    if (app.pending(Endpoint::GetMyMatches)) {
        ASSERT_TRUE(app.answer(Endpoint::GetMyMatches, "[]"));
    }
}

} // namespace

TEST(ProfileWiring, TheProfileScreensButtonsOpenWhatTheyName)
{
    // Each case pairs a button's object name with what its tap should bring up, matched either by
    // view name or by alert title.
    const struct
    {
        const char *button;
        const char *shown; // a view, or an alert's title
    } cases[] = {
        { "profChatButton", "myMatchesView" },
        { "mainSearchButton", "Posisjonering" }, // the search asks for the location consent first
    };
    // Every case builds its own app, so the screen one button opens cannot change where the next
    // tap lands.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.button);
        auto app = profileOpen(withPicture(kari()));
        ASSERT_TRUE(app->tap(QString::fromLatin1(c.button)));
        app->advance(0.5);
        const QString shown = QString::fromLatin1(c.shown);
        EXPECT_TRUE(app->find(shown) || app->alert(shown));
    }
}

TEST(ProfileWiring, SwitchingTheProfileOnFetchesTheMatches)
{
    auto app = memberApp();
    settleMatchPoll(*app);
    ASSERT_TRUE(app->tap(QStringLiteral("heartButton")));
    // Sampled after the heart tap and before the press, so only the press can add to it; with one
    // earlier poll, before is 1 and the expectation is 2.
    const int before = app->requestCount(Endpoint::GetMyMatches);
    ASSERT_TRUE(app->pressAlertButton(QStringLiteral("Gå til VakoMatch")));
    EXPECT_EQ(app->requestCount(Endpoint::GetMyMatches), before + 1);
}

TEST(ProfileWiring, CompletingTheWizardFetchesTextsOnEveryPressAndMatchesOnceComplete)
{
    // The false pass empties the prefilled age field, which step 3 refuses, so the same press
    // shows what runs without a completed profile.
    for (const bool complete : { false, true }) {
        SCOPED_TRACE(complete ? "complete" : "age missing");
        auto app = memberApp();
        settleMatchPoll(*app);
        app->ownProfile().gotoProfile();
        app->advance(0.3);
        ASSERT_TRUE(app->tap(QStringLiteral("setupNextButton")));
        app->advance(0.3);
        ASSERT_TRUE(app->tap(QStringLiteral("setup2NextButton")));
        app->advance(0.3);
        if (!complete)
            app->find<TextField>(QStringLiteral("ageText")).setText(QString());
        // Both counts are taken right before the press, so only the press itself is measured.
        const int texts = app->requestCount(Endpoint::GetRecruitmentTexts);
        const int matches = app->requestCount(Endpoint::GetMyMatches);

        ASSERT_TRUE(app->tap(QStringLiteral("completeButton")));
        EXPECT_EQ(app->requestCount(Endpoint::GetRecruitmentTexts), texts + 1);
        // Texts rise by one in both passes, matches only when the profile is accepted: 0 extra in
        // the age-missing pass, 1 in the complete one.
        EXPECT_EQ(app->requestCount(Endpoint::GetMyMatches), matches + (complete ? 1 : 0));
        EXPECT_EQ(bool(app->pending(Endpoint::UpdateProfile)), complete);
        // The finished profile shows on the match-profile screen.
        EXPECT_EQ(bool(app->find(QStringLiteral("profileNameLine"))), complete);
    }
}

TEST(ProfileWiring, APickedProfilePictureShowsInTheWizardAndTheReminderOpensEditing)
{
    auto app = profileOpen(withPicture(kari()));
    ASSERT_TRUE(app->tap(QStringLiteral("profileHeaderButton")));
    app->advance(0.3);
    ASSERT_EQ(app->section(), QStringLiteral("editProfile"));
    ASSERT_TRUE(app->tap(QStringLiteral("setupProfileCircleButton")));
    ASSERT_TRUE(app->pressAlertButton(QStringLiteral("Fra bibliotek")));
    // A uniformly yellow picture gives a yellow centre pixel however the holder scales it, so the
    // check depends only on the picked picture being shown.
    QImage picture(300, 300, QImage::Format_RGB32);
    picture.fill(Qt::yellow);
    ASSERT_TRUE(app->picker().answer(picture));
    app->advance(0.5);
    const Image &shown = app->find<ImageView>(QStringLiteral("setUpProfilePicHolder")).image();
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(shown.qimage().pixelColor(shown.qimage().rect().center()), QColor(Qt::yellow));

    // "Last opp bilder" on the reminder, from the cards: the profile opens and editing starts in it.
    auto cards = memberApp(withPicture(kari()));
    cards->setSection(QStringLiteral("viewMatches"));
    cards->gallery().showGalleryImageDialogue();
    ASSERT_TRUE(cards->pressAlertButton(QStringLiteral("Last opp bilder")));
    // The profile view is expected at once after the press, while the switch to editing needs the
    // 0.5 s advance below.
    EXPECT_TRUE(cards->find(QStringLiteral("profileView")));
    cards->advance(0.5);
    EXPECT_EQ(cards->section(), QStringLiteral("editProfile"));
}
