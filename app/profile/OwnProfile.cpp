// The member's own profile screen.
#include "app/profile/OwnProfile.h"

#include "app/model/MemberLists.h"
#include "app/model/ScreenState.h"
#include "app/profile/MatchProfileScreen.h"
#include "app/shell/Navigator.h"
#include "app/shell/Toolkit.h"
#include "platform/animation/Animator.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/ScrollView.h"

namespace vk {

namespace {
// Subtracted from the screen height when the profile view is built, so at y = 0 the view stops 57
// points short of the screen's bottom.
constexpr double kTabBarHeight = 57;
// The name under which the delayed removal is scheduled; gotoProfile cancels it by this name.
const QString kClearName = QStringLiteral("clearProfileView");
} // namespace

// Preferences, settings, persistence, service, gallery and the pickers are not kept here; they
// only pass through to the owned match-profile screen.
OwnProfile::OwnProfile(ScreenKit screen, RunLoop &loop, Preferences &preferences, const Settings &settings,
    MemberLists &member, Navigator &navigator, Persistence &persistence, MatchService &service,
    Gallery &gallery, CohortPicker &cohorts, SchoolPicker &schools)
    : m_screen(screen)
    , m_loop(loop)
    , m_member(member)
    , m_navigator(navigator)
    , m_matchProfile(std::make_unique<MatchProfileScreen>(
          screen, preferences, settings, member, persistence, service, gallery, cohorts, schools))
{
}

OwnProfile::~OwnProfile() = default;

const Ref<Button> &OwnProfile::mainSearchButton() const
{
    return m_matchProfile->mainSearchButton();
}

void OwnProfile::gotoProfile()
{
    // Bound by reference, so the animation target uses the current screen size.
    const ScreenState &s = m_screen.screen;
    m_navigator.setSection(Section::Profile);
    // A screen still sliding away is taken back rather than removed under the member's finger.
    m_loop.cancelNamed(kClearName);
    if (m_profileView)
        m_profileView->setAlpha(1);
    else
        buildProfileView();
    if (m_member.myUser.hasProfile) {
        initProfileView();
    } else {
        // Without a profile, the section goes to the wizard's first step, and the view is handed
        // out through the signal so the step can be put into it.
        m_navigator.setSection(Section::ProfileSetup1);
        openedWithoutProfile(m_profileView);
    }
    // The slide ends at the full screen height, not the H − 57 the view was built with.
    const QRectF target(0, 0, s.screenWidth, s.screenHeight);
    m_screen.kit.animator().animate(0.3, [&](AnimationChanges &c) { c.setFrame(m_profileView, target); });
}

void OwnProfile::buildProfileView()
{
    // Example: a 375 × 667 screen gives a view at (0, 667, 375, 610), wholly below the screen
    // until gotoProfile slides it up.
    const double W = m_screen.screen.screenWidth;
    const double H = m_screen.screen.screenHeight;
    Toolkit &kit = m_screen.kit;
    m_profileView = View::create(QRectF(0, H, W, H - kTabBarHeight));
    m_profileView->setName(QStringLiteral("profileView"));
    m_profileView->setBackgroundColor(Qt::white);
    // The background is the full screen height, taller than its 610-point parent in the example.
    auto background = View::create(QRectF(0, 0, W, H));
    background->setBackgroundPattern(QStringLiteral("mainback.png"));
    m_profileView->addSubview(background);

    auto bar = kit.generateTopBar(QStringLiteral("Profil"));
    const QSizeF closeSize = kit.halfSize(QStringLiteral("closebutton.png"));
    auto close
        = kit.halfSizeImageButton(QStringLiteral("closebutton.png"), QPointF(W - closeSize.width() + 10, 5));
    close->setName(QStringLiteral("closeProfileViewButton"));
    close->setAccessibilityLabel(QStringLiteral("Lukk"));
    close->setCancel(true);
    close->addTarget(ControlEvent::TouchDown, [&kit](Control &b) { kit.buttonReleaseAnim(b.ref()); });
    close->addTarget(ControlEvent::TouchUpInside, [this](Control &) { closeProfileView(); });
    bar->addSubview(close);
    m_profChatButton = Button::create(QRectF(-10, 5, 70, 70));
    m_profChatButton->setName(QStringLiteral("profChatButton"));
    m_profChatButton->setAccessibilityLabel(QStringLiteral("Chat"));
    m_profChatButton->setImage(kit.image(QStringLiteral("chatbubbles.png")));
    m_profChatButton->setImage(kit.image(QStringLiteral("chatbubbleSel.png")), ControlState::Selected);
    m_profChatButton->setImageMirrored(true);
    // Drawn 30 × 30 points, 10 points inside the bar's left edge (at their natural size the bubbles would
    // run past it).
    m_profChatButton->setImageEdgeInsets({ 15, 15, 15, 15 });
    m_profChatButton->addTarget(ControlEvent::TouchUpInside, [this](Control &) { matchesWanted(); });
    bar->addSubview(m_profChatButton);
    m_profileView->addSubview(bar);

    // It ends 10 points above the search button, so what scrolls under its edge is not hidden behind it.
    m_profileScroll = ScrollView::create(QRectF(0, 70, W, H - 140));
    // Example: H = 667 puts the scroll area from 70 to 597.
    m_profileScroll->setName(QStringLiteral("profileScroll"));
    // Only the fixed minimum is set here; the match-profile screen fills the content when build
    // runs.
    m_profileScroll->setContentSize(QSizeF(W, MatchProfileScreen::kContentHeight));
    m_profileScroll->setShowsVerticalScrollIndicator(false);
    m_profileView->addSubview(m_profileScroll);
    m_screen.root->addSubview(m_profileView);
}

void OwnProfile::initProfileView()
{
    // Does nothing until buildProfileView has made the scroll area; build replaces any earlier
    // match-profile content.
    if (m_profileScroll)
        m_matchProfile->build(m_profileScroll);
}

void OwnProfile::closeProfileView()
{
    const ScreenState &s = m_screen.screen;
    const Ref<Button> &search = mainSearchButton();
    // The view slides down to y = screen height while "SØK" fades, both over 0.3 s.
    m_screen.kit.animator().animate(0.3, [&](AnimationChanges &c) {
        if (m_profileView)
            c.setY(m_profileView, s.screenHeight);
        if (search)
            c.setAlpha(search, 0);
    });
    if (m_member.searchMatchesArray.isEmpty())
        closedWithoutCandidates();
    // Scheduled 0.01 s after the 0.3 s slide ends, and named so that reopening can cancel it.
    m_loop.afterNamed(kClearName, 0.31, [this] { clearProfileView(); });
}

void OwnProfile::clearProfileView()
{
    if (m_profileView)
        m_profileView->removeFromSuperview();
    m_profileView.reset();
    m_profileScroll.reset();
    m_profChatButton.reset();
    // Listeners are told after the references are dropped, and before the match-profile screen
    // forgets its own views.
    cleared();
    m_matchProfile->clear();
}

void OwnProfile::refreshProfilePicture()
{
    m_matchProfile->loadProfilePicture();
}

void OwnProfile::refreshAfterEditing()
{
    m_matchProfile->refreshAfterEditing();
}

void OwnProfile::showCompletedProfile()
{
    // While editing, the built screen is refreshed in place; otherwise it is built, which does
    // nothing if the scroll area is absent.
    if (m_navigator.isIn(Section::EditProfile))
        refreshAfterEditing();
    else
        initProfileView();
}

} // namespace vk
