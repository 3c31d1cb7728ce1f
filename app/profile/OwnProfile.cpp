// The member's own profile screen.
#include "app/profile/OwnProfile.h"

#include "app/ViewController.h"
#include "app/chat/MatchList.h"
#include "app/profile/MatchProfileScreen.h"
#include "app/profile/ProfileWizard.h"
#include "app/profile/VakoMatchEntry.h"
#include "app/shell/MainScreen.h"
#include "app/shell/Toolkit.h"
#include "platform/animation/Animator.h"
#include "platform/ui/Button.h"
#include "platform/ui/ScrollView.h"

namespace vk {

namespace {
constexpr double kTabBarHeight = 57;
const QString kClearName = QStringLiteral("clearProfileView");
} // namespace

OwnProfile::OwnProfile(ViewController &vc)
    : m_vc(vc)
    , m_matchProfile(std::make_unique<MatchProfileScreen>(vc))
{
}

OwnProfile::~OwnProfile() = default;

const Ref<Button> &OwnProfile::mainSearchButton() const
{
    return m_matchProfile->mainSearchButton();
}

void OwnProfile::gotoProfile()
{
    ScreenState &s = m_vc.screenState();
    m_vc.navigator().setSection(Section::Profile);
    // A screen still sliding away is taken back rather than removed under the member's finger.
    m_vc.cancelPerform(kClearName);
    if (m_profileView)
        m_profileView->setAlpha(1);
    else
        buildProfileView();
    if (m_vc.member().myUser.hasProfile) {
        initProfileView();
    } else {
        m_vc.navigator().setSection(Section::ProfileSetup1);
        m_vc.vakoMatch().wizard().buildStep1(m_profileView);
    }
    const QRectF target(0, 0, s.screenWidth, s.screenHeight);
    m_vc.toolkit().animator().animate(0.3, [&](AnimationChanges &c) { c.setFrame(m_profileView, target); });
}

void OwnProfile::buildProfileView()
{
    const double W = m_vc.screenState().screenWidth;
    const double H = m_vc.screenState().screenHeight;
    Toolkit &kit = m_vc.toolkit();
    m_profileView = View::create(QRectF(0, H, W, H - kTabBarHeight));
    m_profileView->setName(QStringLiteral("profileView"));
    m_profileView->setBackgroundColor(Qt::white);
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
    m_profChatButton->addTarget(
        ControlEvent::TouchUpInside, [this](Control &) { m_vc.matchList().gotoMyMatches(); });
    bar->addSubview(m_profChatButton);
    m_profileView->addSubview(bar);

    // It ends 10 points above the search button, so what scrolls under its edge is not hidden behind it.
    m_profileScroll = ScrollView::create(QRectF(0, 70, W, H - 140));
    m_profileScroll->setName(QStringLiteral("profileScroll"));
    m_profileScroll->setContentSize(QSizeF(W, MatchProfileScreen::kContentHeight));
    m_profileScroll->setShowsVerticalScrollIndicator(false);
    m_profileView->addSubview(m_profileScroll);
    m_vc.view()->addSubview(m_profileView);
}

void OwnProfile::initProfileView()
{
    if (m_profileScroll)
        m_matchProfile->build(m_profileScroll);
}

void OwnProfile::closeProfileView()
{
    ScreenState &s = m_vc.screenState();
    const Ref<Button> &search = mainSearchButton();
    m_vc.toolkit().animator().animate(0.3, [&](AnimationChanges &c) {
        if (m_profileView)
            c.setY(m_profileView, s.screenHeight);
        if (search)
            c.setAlpha(search, 0);
    });
    if (m_vc.member().searchMatchesArray.isEmpty())
        m_vc.mainScreen().gotoHome();
    m_vc.performAfter(kClearName, 0.31, [this] { clearProfileView(); });
}

void OwnProfile::clearProfileView()
{
    if (m_profileView)
        m_profileView->removeFromSuperview();
    m_profileView.reset();
    m_profileScroll.reset();
    m_profChatButton.reset();
    m_vc.vakoMatch().wizard().forgetSteps();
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

} // namespace vk
