// The set-up wizard: step screens side by side in the profile screen, moved by keyed slides.
#include "app/profile/ProfileWizard.h"

#include "app/model/MemberLists.h"
#include "app/model/ScreenState.h"
#include "app/profile/Gallery.h"
#include "app/profile/InfoStep.h"
#include "app/profile/ProfileLooks.h"
#include "app/service/Settings.h"
#include "app/shell/Fonts.h"
#include "app/shell/Navigator.h"
#include "app/shell/Palette.h"
#include "app/shell/Toolkit.h"
#include "platform/animation/Animator.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace vk {

namespace {
// `slide` animates its first view under `kFirstKey` and its second under `kSecondKey`, whichever
// step screens those are.
const QString kFirstKey = QStringLiteral("pos");
const QString kSecondKey = QStringLiteral("pos2");
} // namespace

// `InfoStep` receives `*this` so step 3 can call back into the wizard. `Surroundings` holds
// references to fields owned elsewhere, which are read at each use and may still be null.
ProfileWizard::ProfileWizard(ScreenKit screen, const Screen &display, RunLoop &loop, const Settings &settings,
    MemberLists &member, Navigator &navigator, MatchService &service, Gallery &gallery, CohortPicker &cohorts,
    SchoolPicker &schools, Alerts &alerts, Surroundings surroundings)
    : m_screen(screen)
    , m_loop(loop)
    , m_settings(settings)
    , m_member(member)
    , m_navigator(navigator)
    , m_service(service)
    , m_gallery(gallery)
    , m_around(surroundings)
    , m_infoStep(std::make_unique<InfoStep>(*this, screen, display, loop, member, navigator,
          surroundings.mainSearchButton, cohorts, schools, alerts))
{
}

// Defined here, where `InfoStep` is a complete type, so the `unique_ptr` can delete it.
ProfileWizard::~ProfileWizard() = default;

// Null until `gotoStep3` has built step 3, and again after `InfoStep::clear`.
const Ref<View> &ProfileWizard::setUpView3() const
{
    return m_infoStep->setUpView3();
}

// The button is inset 10 points at each side, with its top 60 points above the screen bottom and a
// height of 50. On a 320×568 screen that is (10, 508, 300, 50). Only the press animation is
// attached, so callers add the release and the action.
Ref<Button> ProfileWizard::bottomButton(const QString &name, const QString &title) const
{
    const double W = m_screen.screen.screenWidth;
    const double H = m_screen.screen.screenHeight;
    auto button = Button::create(QRectF(10, H - 60, W - 20, 50));
    button->setName(name);
    button->setTitle(title);
    button->setTitleColor(Qt::white);
    button->setTitleFont(fonts::ubuntuLight(15));
    Toolkit &kit = m_screen.kit;
    button->addTarget(ControlEvent::TouchDown, [&kit](Control &b) { kit.buttonPressAnim(b.ref()); });
    return button;
}

// The patterned background stops 40 points short of the bottom. The top bar is added after it so
// it lies on top. `back` may be empty, as it is for step 1.
Ref<View> ProfileWizard::stepScreen(
    const QString &name, double x, const QString &title, std::function<void()> back) const
{
    const double W = m_screen.screen.screenWidth;
    const double H = m_screen.screen.screenHeight;
    auto screen = View::create(QRectF(x, 0, W, H));
    screen->setName(name);
    auto background = View::create(QRectF(0, 0, W, H - 40));
    background->setBackgroundPattern(QStringLiteral("mainback.png"));
    screen->addSubview(background);
    screen->addSubview(m_screen.kit.generateTopBar(title, std::move(back)));
    return screen;
}

// Each view keeps its y and size; only its left edge moves, to the centre minus half its width.
// With W 320, a centre of -160 puts x at -320, fully off screen to the left. A null view is
// skipped.
void ProfileWizard::slide(const Ref<View> &first, double firstCentreX, double firstDuration,
    const Ref<View> &second, double secondCentreX, double secondDuration, bool easeOut) const
{
    const Curve curve = easeOut ? Curve::EaseOut : Curve::EaseInOut;
    Animator &animator = m_screen.kit.animator();
    auto move = [&](const Ref<View> &view, double centreX, double duration, const QString &key) {
        if (!view)
            return; // step 1 does not exist while editing
        const QRectF f = view->frame();
        animator.basic(view, AnimProperty::Frame, { centreX - f.width() / 2, f.y(), f.width(), f.height() },
            duration, curve, key);
    };
    move(first, firstCentreX, firstDuration, kFirstKey);
    move(second, secondCentreX, secondDuration, kSecondKey);
}

// An earlier step 1 is taken out of its parent first, so repeated calls leave a single copy. Step
// 1 is built at x 0, already in view.
void ProfileWizard::buildStep1(const Ref<View> &profileView)
{
    Toolkit &kit = m_screen.kit;
    const double W = m_screen.screen.screenWidth;
    const double H = m_screen.screen.screenHeight;
    if (m_setUpView)
        m_setUpView->removeFromSuperview();
    m_setUpView = stepScreen(QStringLiteral("setUpView"), 0, QStringLiteral("VakoMatch"), {});

    auto heart = kit.centredHalfSizeImage(QStringLiteral("heartcircle.png"), H / 4.5);
    m_setUpView->addSubview(heart);
    auto text = Label::create(QRectF(0, heart->frame().bottom() + 15, W, 0),
        QStringLiteral("VakoMatch er en gøy måte å \nkomme i kontakt med andre vako\ni nærheten på"
                       "\n\nSett opp din VakoMatch-profil nå\nfor å komme i gang!\n\nDette gjøres "
                       "i 2 kjappe steg"));
    text->setName(QStringLiteral("setupIntroText"));
    text->setFont(fonts::latoRegular(14));
    text->setTextColor(palette::darkGrey());
    text->setAlignment(TextAlignment::Center);
    text->setNumberOfLines(0);
    text->setUserInteractionEnabled(false);
    // The label starts 0 high and is grown to the height its wrapped text needs at full width,
    // capped by the 1000-point query.
    text->setSize(QSizeF(W, text->sizeThatFits(QSizeF(W, 1000)).height()));
    m_setUpView->addSubview(text);

    auto next = bottomButton(QStringLiteral("setupNextButton"), QStringLiteral("Neste"));
    next->setBackgroundImage(kit.image(QStringLiteral("fullengthbuttonback.png")));
    // The lambda captures `this`, so the wizard must outlive the button.
    next->addTarget(ControlEvent::TouchUpInside, [this](Control &b) { gotoStep2(&b); });
    m_setUpView->addSubview(next);
    profileView->addSubview(m_setUpView);
}

// Step 2 is built at x W, just beyond the right edge, ready to slide in. The circle's top is 5
// points above the title's bottom.
void ProfileWizard::buildStep2()
{
    Toolkit &kit = m_screen.kit;
    const double W = m_screen.screen.screenWidth;
    m_setUpView2
        = stepScreen(QStringLiteral("setUpView2"), W, QStringLiteral("Bilder"), [this] { goBackToStep1(); });

    auto title = looks::centredLabel(QStringLiteral("Profilbilde"), 80, W, fonts::latoRegular(18));
    m_setUpView2->addSubview(title);

    const QSizeF circle = kit.halfSize(QStringLiteral("profilepiccircle.png"));
    // `m_setUpProfilePicHolder` is filled by this call. The `setName` on the holder and the
    // picture request below depend on it coming first.
    m_setupProfileCircleButton = looks::profilePictureCircle(
        kit, QPointF((W - circle.width()) / 2, title->frame().bottom() - 5), m_setUpProfilePicHolder);
    m_setupProfileCircleButton->setName(QStringLiteral("setupProfileCircleButton"));
    m_setupProfileCircleButton->addTarget(ControlEvent::TouchUpInside,
        [this](Control &b) { m_gallery.startUploadProfilePic(static_cast<Button &>(b)); });
    m_setUpProfilePicHolder->setName(QStringLiteral("setUpProfilePicHolder"));
    m_setUpView2->addSubview(m_setupProfileCircleButton);
    looks::showProfilePicture(m_screen.kit, m_service, m_member.myUser.profilePic,
        m_settings.memberSiteLiveBase, { m_setUpProfilePicHolder });

    auto hint = looks::centredLabel(QStringLiteral("Trykk på profilbildet for å endre"),
        m_setupProfileCircleButton->frame().bottom() + 5, W, fonts::ubuntuLight(15));
    m_setUpView2->addSubview(hint);
    const double separatorWidth = kit.halfSize(QStringLiteral("separatorline")).width();
    auto separator = ImageView::create(kit.image(QStringLiteral("separatorline")),
        QRectF((W - separatorWidth) / 2, hint->frame().bottom() + 10, separatorWidth, 1));
    m_setUpView2->addSubview(separator);
    auto galleryTitle = looks::centredLabel(
        QStringLiteral("Galleribilder"), separator->frame().bottom() + 10, W, fonts::ubuntuLight(18));
    m_setUpView2->addSubview(galleryTitle);
    // The gallery slots begin 10 points below the gallery title.
    m_gallery.buildSlots(*m_setUpView2, float(galleryTitle->frame().bottom() + 10));

    auto next = bottomButton(QStringLiteral("setup2NextButton"), QStringLiteral("Neste"));
    next->setBackgroundImage(kit.image(QStringLiteral("fullengthbuttonback.png")));
    next->addTarget(ControlEvent::TouchUpInside, [this](Control &b) { gotoStep3(&b); });
    m_setUpView2->addSubview(next);
}

// Step 2 is built only once and reused on later calls. The section changes only when not editing,
// so editing keeps `EditProfile`. While editing, `m_setUpView` may be null, and `slide` then moves
// only step 2 to the screen centre.
void ProfileWizard::gotoStep2(Control *sender)
{
    const ScreenState &s = m_screen.screen;
    const Ref<View> &profileView = m_around.profileView;
    if (!profileView)
        return; // the steps live in the profile screen; a late call after it closed has nothing to show
    if (!m_navigator.isIn(Section::EditProfile))
        m_navigator.setSection(Section::ProfileSetup2);
    if (sender)
        m_screen.kit.buttonReleaseAnim(sender->ref());
    if (!m_setUpView2) {
        buildStep2();
        profileView->addSubview(m_setUpView2);
    }
    const double W = s.screenWidth;
    slide(m_setUpView, -W / 2, 0.3, m_setUpView2, W / 2, 0.3, false);
    // The gallery is filled half a second later, and only when the member has gallery entries.
    if (!m_member.myGalleryArray.isEmpty())
        m_loop.afterNamed(QStringLiteral("populateGallery"), 0.5, [this] { m_gallery.populateGallery(); });
}

// Step 3 is built and added only while it does not exist. Step 2 leaves to the left over 0.3 s
// while step 3 eases in over 0.2 s.
void ProfileWizard::gotoStep3(Control *sender)
{
    const ScreenState &s = m_screen.screen;
    const Ref<View> &profileView = m_around.profileView;
    if (!profileView)
        return;
    if (!m_navigator.isIn(Section::EditProfile))
        m_navigator.setSection(Section::ProfileSetup3);
    if (sender)
        m_screen.kit.buttonReleaseAnim(sender->ref());
    if (!m_infoStep->setUpView3())
        profileView->addSubview(m_infoStep->build());
    const double W = s.screenWidth;
    slide(m_setUpView2, -W / 2, 0.3, m_infoStep->setUpView3(), W / 2, 0.2, true);
}

// The search button is put back on top of the root view and faded back to full opacity, reversing
// the fade in `startEditing`. Step 2 returns to a centre of 1.5 W, just off the right edge where
// it was built.
void ProfileWizard::goBackToStep1()
{
    if (const Ref<Button> &search = m_around.mainSearchButton) {
        m_screen.root->bringSubviewToFront(search.get());
        m_screen.kit.animator().animate(0.3, [&](AnimationChanges &c) { c.setAlpha(search, 1); });
    }
    m_screen.root->endEditing();
    const double W = m_screen.screen.screenWidth;
    slide(m_setUpView, W / 2, 0.3, m_setUpView2, 1.5 * W, 0.3, false);
}

// Step 3 moves to a centre of 1.5 W, just off the right edge, while step 2 returns to the screen
// centre.
void ProfileWizard::goBackToStep2()
{
    m_screen.root->endEditing();
    const double W = m_screen.screen.screenWidth;
    slide(m_setUpView2, W / 2, 0.3, m_infoStep->setUpView3(), 1.5 * W, 0.3, false);
}

// The section is set to `EditProfile` before `gotoStep2`, so `gotoStep2` keeps it rather than
// switching to `ProfileSetup2`. The profile tab button stands in as the sender and gets the
// release animation.
void ProfileWizard::startEditing()
{
    if (!m_around.profileView)
        return; // a late call after the member closed the profile screen: there is nothing to edit in
    m_navigator.setSection(Section::EditProfile);
    if (const Ref<Button> &search = m_around.mainSearchButton)
        m_screen.kit.animator().animate(0.3, [&](AnimationChanges &c) { c.setAlpha(search, 0); });
    gotoStep2(m_around.profileTabButton.get());
    if (const Ref<View> &profileView = m_around.profileView)
        m_screen.root->bringSubviewToFront(profileView.get());
}

// Step 2 is taken out of its parent and every reference into it is dropped, including the
// gallery's slots, so the next `gotoStep2` builds it anew. Step 1 is left as it is.
void ProfileWizard::clearStep3View()
{
    m_infoStep->clear();
    if (m_setUpView2) {
        m_setUpView2->removeFromSuperview();
        m_setUpView2.reset();
        m_setUpProfilePicHolder.reset();
        m_setupProfileCircleButton.reset();
        m_gallery.forgetSlots();
    }
}

// References are only dropped, with no `removeFromSuperview`, because the profile screen holding
// the steps is gone.
void ProfileWizard::forgetSteps()
{
    m_infoStep->clear();
    m_setUpView.reset();
    if (m_setUpView2) {
        m_setUpView2.reset();
        m_setUpProfilePicHolder.reset();
        m_setupProfileCircleButton.reset();
        m_gallery.forgetSlots();
    }
}

// Does nothing before step 2 is built or after it has been cleared.
void ProfileWizard::showProfilePicture(const Image &picture)
{
    if (m_setUpProfilePicHolder)
        m_setUpProfilePicHolder->setImage(picture);
}

} // namespace vk
