// The set-up wizard: its slides, the checks of step 3, what is sent, and the text-editing rules.
#include "app/profile/ProfileWizard.h"
#include "ProfileFixture.h"
#include "app/profile/Gallery.h"
#include "app/profile/InfoStep.h"
#include "app/profile/OwnProfile.h"
#include "app/profile/VakoMatchEntry.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"

#include <gtest/gtest.h>

using namespace vk;
using namespace vk::profiletest;

namespace {
// Opens the profile screen of a member without a profile and goes to step 3.
std::unique_ptr<AppHarness> atStep3(const MyUser &user = kari(), double keyboardHeight = 0)
{
    // ASSERT macros cannot be used in a function that returns a value, so the checks here are
    // EXPECTs: a failed step is reported and the app is still returned.
    auto app = memberApp(user);
    // The keyboard height is set before the wizard opens; the key placement test passes either
    // zero or a keypad height.
    app->screen().setKeyboardHeight(keyboardHeight);
    app->ownProfile().gotoProfile();
    app->advance(0.3);
    // The wizard must start at step 1; two next taps, each followed by 0.3 s, reach step 3.
    EXPECT_EQ(app->section(), QStringLiteral("setup1"));
    EXPECT_TRUE(app->tap(QStringLiteral("setupNextButton")));
    app->advance(0.3);
    EXPECT_TRUE(app->tap(QStringLiteral("setup2NextButton")));
    app->advance(0.3);
    EXPECT_EQ(app->section(), QStringLiteral("setup3"));
    return app;
}

// The info step's fields, by their names; null when not in the window.
struct InfoStepViews
{
    // Held by reference, so a view set must not outlive the harness it was made from.
    AppHarness &app;
    // Looks the view up afresh on every call, so a view removed from the window reads as null
    // later on; a found view that is not a T reads as null too.
    template<class T> Ref<T> named(const char *name) const
    {
        return std::dynamic_pointer_cast<T>(app.find(QString::fromLatin1(name)));
    }
    Ref<TextView> setupInfoTextView() const { return named<TextView>("setupInfoTextView"); }
    Ref<TextField> ageText() const { return named<TextField>("ageText"); }
    Ref<TextField> displayNameText() const { return named<TextField>("displayNameText"); }
    Ref<Button> keyboardDoneButton() const { return named<Button>("keyboardDoneButton"); }
};

// Cheap to make, so tests call it again after the screen changes instead of keeping views.
InfoStepViews step3(AppHarness &app)
{
    return { app };
}
} // namespace

TEST(ProfileWizard, StepsSlideUnderTheirKeysAndANewSlideReplacesARunningOne)
{
    auto app = memberApp();
    // The slides park screens at x = -W (passed), 0 (shown) and W (ahead); on the default
    // 375-point screen these are -375, 0 and 375.
    const double W = app->screen().width();
    app->ownProfile().gotoProfile();
    app->advance(0.3);
    ASSERT_TRUE(app->tap(QStringLiteral("setupNextButton")));
    EXPECT_EQ(app->section(), QStringLiteral("setup2"));
    app->advance(0.1);
    // Back before the slide ends: the new slides start from where the screens are drawn and win.
    ASSERT_TRUE(
        app->tap(app->find<View>(QStringLiteral("setUpView2")).viewNamed(QStringLiteral("backButton"))));
    app->advance(0.3);
    // After going back, step 1 is at 0 again and step 2 has moved to the right edge, although its
    // slide to the left had not finished.
    EXPECT_EQ(app->find<View>(QStringLiteral("setUpView")).frame().x(), 0);
    EXPECT_EQ(app->find<View>(QStringLiteral("setUpView2")).frame().x(), W);
    EXPECT_EQ(app->section(), QStringLiteral("setup2")); // going back keeps the section

    ASSERT_TRUE(app->tap(QStringLiteral("setupNextButton")));
    app->advance(0.3);
    // Going forward again pushes step 1 out to the left.
    EXPECT_EQ(app->find<View>(QStringLiteral("setUpView")).frame().x(), -W);
    ASSERT_TRUE(app->tap(QStringLiteral("setup2NextButton")));
    app->advance(0.3);
    EXPECT_EQ(app->find<View>(QStringLiteral("setUpView2")).frame().x(), -W);
    EXPECT_EQ(app->find<View>(QStringLiteral("setUpView3")).frame().x(), 0);
    ASSERT_TRUE(
        app->tap(app->find<View>(QStringLiteral("setUpView3")).viewNamed(QStringLiteral("backButton"))));
    app->advance(0.3);
    EXPECT_EQ(app->find<View>(QStringLiteral("setUpView2")).frame().x(), 0);
    EXPECT_EQ(app->find<View>(QStringLiteral("setUpView3")).frame().x(), W);
}

TEST(ProfileWizard, AgeAndNicknameAreCheckedInOrder)
{
    const QString kAge = QStringLiteral("ageText");
    const QString kName = QStringLiteral("displayNameText");
    // Per row: the typed age and nickname, the expected alert title and message, the field that
    // must hold focus after the alert, and the age expected to be stored and sent; storedAge is
    // unused in refused rows.
    const struct
    {
        QString age;
        QString nickname;
        QString alert; // empty: accepted
        QString message;
        QString focus;
        int storedAge;
    } cases[] = {
        { QStringLiteral("16"), QStringLiteral("Kari"), {}, {}, {}, 16 },
        { QStringLiteral("15"), QStringLiteral("Kari"), QStringLiteral("Aldersgrense 16 år"),
            QStringLiteral("Du må minst være 16 år for å bruke VakoMatch"), kAge, 0 },
        { QStringLiteral("49"), QStringLiteral("Kari"), {}, {}, {}, 49 },
        { QStringLiteral("49.5"), QStringLiteral("Kari"), {}, {}, {}, 49 },
        { QStringLiteral("50"), QStringLiteral("Kari"), QStringLiteral("Aldersgrense"),
            QStringLiteral("50 år? Really?\nOppgi den EKTE alderen din ;)"), kAge, 0 },
        { QStringLiteral("abc"), QStringLiteral("Kari"), QStringLiteral("Aldersgrense 16 år"),
            QStringLiteral("Du må minst være 16 år for å bruke VakoMatch"), kAge, 0 },
        { QString(), QString(), QStringLiteral("Mangler alder"), QStringLiteral("Du må oppgi alderen din"),
            kAge, 0 },
        { QStringLiteral("20"), QString(), QStringLiteral("Mangler kallenavn"),
            QStringLiteral("Du må velge et kallenavn du vil bruke i VakoMatch. Gjerne fornavnet ditt :)"),
            kName, 0 },
    };
    // Starts from a member with no age and no nickname, because step 3 fills its fields from the
    // stored record; this way only the typed text counts.
    MyUser blank = kari();
    blank.age = 0;
    blank.displayName.clear();
    // Worked rows: 15 is refused, 16 and 49 pass, 49.5 is stored as 49, 50 gets its own alert,
    // text that is no number gets the under-age alert, and with both fields empty the age alert
    // comes first.
    for (const auto &c : cases) {
        SCOPED_TRACE(QStringLiteral("age %1, nickname %2").arg(c.age, c.nickname).toStdString());
        auto app = atStep3(blank);
        // An empty string in a case means the field is left untouched, not typed into.
        if (!c.age.isEmpty()) {
            ASSERT_TRUE(app->type(kAge, c.age));
        }
        if (!c.nickname.isEmpty()) {
            ASSERT_TRUE(app->type(kName, c.nickname));
        }
        ASSERT_TRUE(app->tap(QStringLiteral("completeButton")));
        if (c.alert.isEmpty()) {
            EXPECT_TRUE(app->alertTitles().isEmpty());
            // An accepted row must put the update in flight with the stored age as its age value,
            // keep that age in the member record and go on to the profile section.
            const auto update = app->pending(Endpoint::UpdateProfile);
            ASSERT_TRUE(update);
            EXPECT_EQ(update->queryValue(QStringLiteral("age")), QString::number(c.storedAge));
            EXPECT_EQ(app->member().myUser.age, c.storedAge);
            EXPECT_EQ(app->section(), QStringLiteral("profile"));
            continue;
        }
        // A refused row shows exactly one alert, focuses the field named in the row, sends
        // nothing, leaves the profile off and stays on step 3.
        EXPECT_EQ(app->alertTitles(), QStringList { c.alert });
        EXPECT_EQ(app->alert(c.alert)->message(), c.message);
        EXPECT_EQ(app->screen().firstResponder(), app->find(c.focus).get());
        EXPECT_EQ(app->requestCount(Endpoint::UpdateProfile), 0);
        EXPECT_FALSE(app->member().myUser.hasProfile);
        EXPECT_EQ(app->section(), QStringLiteral("setup3"));
    }
}

TEST(ProfileWizard, CompletingSendsTheProfileWithItsDefaultsAndShowsTheMatchProfile)
{
    // An info text of five characters is not shown; a JSON-null cohort shows the list's first entry.
    MyUser user = kari();
    // Five characters of info text, a null cohort, and a school with a letter outside ASCII plus
    // an ampersand, so the expected query shows how each is sent.
    user.infoText = QStringLiteral("Hei!!");
    user.vakoKull = QString();
    user.school = QStringLiteral("Ås & Ski");
    auto app = atStep3(user);
    const InfoStepViews step = step3(*app);
    EXPECT_EQ(step.setupInfoTextView()->text(), InfoStep::placeholder);
    EXPECT_EQ(step.ageText()->text(), QStringLiteral("19"));
    EXPECT_EQ(step.displayNameText()->text(), QStringLiteral("Kari"));
    EXPECT_EQ(app->find<Button>(QStringLiteral("bigKullButton")).currentTitle(), QStringLiteral("Velg kull"));
    // The girl button starts selected from the stored sex; tapping boy and then girl leaves only
    // girl selected, so the two act as a pair.
    EXPECT_TRUE(app->find<Button>(QStringLiteral("bigGirlButton")).isSelected());
    ASSERT_TRUE(app->tap(QStringLiteral("bigBoyButton")));
    ASSERT_TRUE(app->tap(QStringLiteral("bigGirlButton")));
    EXPECT_FALSE(app->find<Button>(QStringLiteral("bigBoyButton")).isSelected());

    ASSERT_TRUE(app->tap(QStringLiteral("completeButton")));
    const auto update = app->pending(Endpoint::UpdateProfile);
    ASSERT_TRUE(update);
    // The query carries the unedited info view's text, cohort 2015 for the null one, and
    // hasprofile YES; spaces become %20, the ampersand %26 and Å the single-byte escape %C5.
    EXPECT_EQ(update->request.url.toEncoded(),
        "http://match.test/php/updateProfile.php?userid=42&displayname=Kari&age=19&sex=jente"
        "&infotext=kort%20info%20om%20deg%20selv&school=%C5s%20%26%20Ski&vakokull=2015&hasprofile=YES");
    // The archived record under the member key must decode to the same user as the one held in
    // memory.
    EXPECT_EQ(
        RecordArchive::decodeUsers(*app->prefs().dataValue(keys::myUser)).value(0), app->member().myUser);
    EXPECT_TRUE(app->prefs().boolValue(keys::hasProfile));
    EXPECT_EQ(app->section(), QStringLiteral("profile"));
    // After 0.3 s the wizard's screens and picture holder must be gone and the name-and-age line
    // shown.
    app->advance(0.3);
    EXPECT_FALSE(app->find(QStringLiteral("setUpView3")));
    EXPECT_FALSE(app->find(QStringLiteral("setUpView2")));
    EXPECT_FALSE(app->find(QStringLiteral("setUpProfilePicHolder")));
    EXPECT_TRUE(app->findText(QStringLiteral("Kari, 19 år")));
    EXPECT_EQ(app->find<Button>(QStringLiteral("mainSearchButton")).alpha(), 1);
}

TEST(ProfileWizard, AnUpdateTheServiceRefusesIsToldAndTheOldTextKept)
{
    MyUser user = kari();
    user.infoText = QStringLiteral("Glad i fjellet");
    auto app = atStep3(user);
    TextView &info = *step3(*app).setupInfoTextView();
    // The text is changed through the focused view, as typing would change it, before completing.
    ASSERT_TRUE(info.becomeFirstResponder());
    info.setText(QStringLiteral("Glad i havet"));
    ASSERT_TRUE(app->tap(QStringLiteral("completeButton")));
    // An address over the service's limit, say.
    ASSERT_TRUE(app->answer(Endpoint::UpdateProfile, "URI Too Long", 414));
    app->advance(0.5);

    // The refusal alert has only an OK button, and the old text is kept in memory, in the archive
    // and on screen.
    const auto alert = app->alert(QStringLiteral("Profilen ble ikke lagret"));
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->buttonTitles(), QStringList { QStringLiteral("OK") });
    EXPECT_EQ(app->member().myUser.infoText, QStringLiteral("Glad i fjellet"));
    EXPECT_EQ(RecordArchive::decodeUsers(*app->prefs().dataValue(keys::myUser)).value(0).infoText,
        QStringLiteral("Glad i fjellet"));
    EXPECT_TRUE(app->findText(QStringLiteral("Glad i fjellet")));
    EXPECT_FALSE(app->findText(QStringLiteral("Glad i havet")));

    // An accepted update keeps the new text and says nothing.
    app->pressAlertButton(QStringLiteral("OK"));
    // Editing reopens at step 2, so one next tap reaches step 3 again.
    app->vakoMatch().doEditProfile();
    app->advance(0.5);
    ASSERT_TRUE(app->tap(QStringLiteral("setup2NextButton")));
    app->advance(0.3);
    ASSERT_TRUE(step3(*app).setupInfoTextView()->becomeFirstResponder());
    step3(*app).setupInfoTextView()->setText(QStringLiteral("Glad i havet"));
    ASSERT_TRUE(app->tap(QStringLiteral("completeButton")));
    // Answered with the default status this time, which the test expects to be taken as accepted.
    ASSERT_TRUE(app->answer(Endpoint::UpdateProfile, "SUCCESS"));
    app->advance(0.5);
    EXPECT_TRUE(app->alertTitles().isEmpty());
    EXPECT_EQ(app->member().myUser.infoText, QStringLiteral("Glad i havet"));
}

TEST(ProfileWizard, TheInfoTextStopsWhereTheServiceWouldRefuseIt)
{
    struct Case
    {
        const char *what;
        QString text;
        bool fits;
    };
    // Plain text stops at 4,000 characters, yet 2,000 letters of three escaped bytes fit while
    // 4,000 do not: the text is held both to a character count and to an escaped length, the
    // latter somewhere from 6,000 up to under 12,000 bytes.
    const Case cases[] = {
        { "4,000 plain letters", QString(4000, QLatin1Char('a')), true },
        { "4,001 plain letters", QString(4001, QLatin1Char('a')), false },
        { "2,000 letters escaped three bytes each", QString(2000, QChar(0xf8)), true },
        { "4,000 letters escaped three bytes each", QString(4000, QChar(0xf8)), false },
    };
    for (const Case &c : cases)
        EXPECT_EQ(InfoStep::fitsTheService(c.text), c.fits) << c.what;

    auto app = atStep3();
    TextView &info = *step3(*app).setupInfoTextView();
    ASSERT_TRUE(info.becomeFirstResponder());
    // As many three-byte letters as the escaped limit holds, so the view starts at the limit and
    // one more letter must be refused with the text left as it was.
    const QString longest(InfoStep::maxInfoEscapedBytes / 3, QChar(0xf8));
    EXPECT_TRUE(info.replaceText(longest));
    EXPECT_FALSE(info.insertText(QStringLiteral("ø")));
    EXPECT_EQ(info.text(), longest);
    // Deleting is always allowed.
    EXPECT_TRUE(info.replaceText(longest.left(10)));
}

TEST(ProfileWizard, InfoTextPlaceholderAndALineBreakEndEditing)
{
    auto app = atStep3();
    TextView &info = *step3(*app).setupInfoTextView();
    // Focus on the view in its placeholder state empties it and sets black text; leaving it empty
    // brings the placeholder back.
    ASSERT_TRUE(info.becomeFirstResponder());
    EXPECT_EQ(info.text(), QString());
    EXPECT_EQ(info.textColor(), QColor(Qt::black));
    ASSERT_TRUE(info.resignFirstResponder());
    EXPECT_EQ(info.text(), InfoStep::placeholder);

    // A typed line break ends editing, and the break stays in the text.
    ASSERT_TRUE(app->type(QStringLiteral("setupInfoTextView"), QStringLiteral("Glad i ski\n")));
    EXPECT_FALSE(info.isFirstResponder());
    EXPECT_EQ(info.text(), QStringLiteral("Glad i ski\n"));
    ASSERT_TRUE(app->type(QStringLiteral("displayNameText"), QStringLiteral("x")));
    // Return on the nickname field leaves no field focused.
    step3(*app).displayNameText()->pressReturn();
    EXPECT_EQ(app->screen().firstResponder(), nullptr);
}

TEST(ProfileWizard, TheLukkKeyComesWithTheAgeFieldWhereItCanBePressed)
{
    // Runs once with no keyboard area and once with a 216-point keypad.
    for (const double keyboard : { 0.0, 216.0 }) {
        SCOPED_TRACE(keyboard);
        auto app = atStep3(kari(), keyboard);
        const double H = app->screen().height();
        const InfoStepViews step = step3(*app);
        ASSERT_TRUE(step.ageText()->becomeFirstResponder());
        app->clock().runPending(); // the key joins the window on the next turn of the run loop
        const Ref<Button> key = step.keyboardDoneButton();
        ASSERT_TRUE(key);
        // The key starts invisible and is fully shown 0.3 s later.
        EXPECT_EQ(key->presentedAlpha(), 0);
        app->advance(0.3);
        EXPECT_EQ(key->alpha(), 1);
        EXPECT_EQ(key->currentTitle(), QStringLiteral("Lukk"));
        // On a keypad its empty lower-left key; without a keyboard area, just above "Fullfør".
        EXPECT_EQ(key->rectInRoot(), QRectF(0, keyboard > 0 ? H - 53 : H - 113, 106, 53));
        // Tapping it ends age editing and takes the key out of the window.
        ASSERT_TRUE(app->tap(key));
        EXPECT_FALSE(step.ageText()->isFirstResponder());
        EXPECT_FALSE(step.keyboardDoneButton());
        EXPECT_FALSE(key->superview());

        // This time the key joins the window first and focus then moves to the nickname field,
        // which must remove the key as well.
        ASSERT_TRUE(step.ageText()->becomeFirstResponder());
        app->clock().runPending();
        ASSERT_TRUE(step.displayNameText()->becomeFirstResponder());
        EXPECT_FALSE(step.keyboardDoneButton());
        EXPECT_FALSE(app->find(QStringLiteral("keyboardDoneButton")));
    }
}

// The round add button of the pictures' step lies in sight under the slots' captions and above "Neste" on
// every screen, and a touch on it reaches it, not a slot. It stands for the first slot: it goes once the
// gallery has a picture and comes back when the gallery is empty again.
TEST(ProfileWizard, TheAddPictureButtonIsInSightAndTakesItsOwnTouchOnEveryScreen)
{
    // Three screen sizes in points; the width is traced so a failure names its screen.
    for (const QSizeF size : { QSizeF(320, 568), QSizeF(375, 667), QSizeF(414, 736) }) {
        SCOPED_TRACE(size.width());
        auto app = memberApp(kari(), size);
        app->ownProfile().gotoProfile();
        app->advance(0.3);
        ASSERT_TRUE(app->tap(QStringLiteral("setupNextButton")));
        app->advance(0.5);
        const Ref<View> add = app->find(QStringLiteral("addPhotoButton"));
        ASSERT_TRUE(add);
        const QRectF at = add->rectInRoot();
        EXPECT_TRUE(app->find(QStringLiteral("pictureScrollView"))->rectInRoot().contains(at));
        // Each of the four slots' captions must end above the button's top.
        for (int i = 1; i <= 4; ++i)
            EXPECT_GE(at.top(), app->find(QStringLiteral("gallSubButton%1").arg(i))->rectInRoot().bottom());
        EXPECT_LE(at.bottom(), app->find(QStringLiteral("setup2NextButton"))->rectInRoot().top());
        ASSERT_TRUE(app->tap(add));
        ASSERT_TRUE(app->alert(QStringLiteral("Bildegalleri")));
        ASSERT_TRUE(app->pressAlertButton(QStringLiteral("Avbryt")));

        // A single gallery picture is put in the member's array and the gallery rebuilt from it,
        // the same way the array is emptied below.
        GalleryImage picture;
        picture.imageID = QStringLiteral("g1");
        picture.imageURL = QStringLiteral("http://match.test/php/images/imageg1.jpg");
        picture.myTag = 1;
        app->member().myGalleryArray = { picture };
        app->gallery().populateGallery();
        app->advance(0.5);
        // The tap returns false while the picture fills the first slot; emptying the array again
        // makes the button tappable.
        EXPECT_FALSE(app->tap(add));
        app->member().myGalleryArray.clear();
        app->gallery().populateGallery();
        app->advance(0.5);
        EXPECT_TRUE(app->tap(add));
    }
}
