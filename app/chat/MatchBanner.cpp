// The new-match banner.
#include "app/chat/MatchBanner.h"

#include "app/chat/MatchPicture.h"
#include "app/model/MemberLists.h"
#include "app/model/ScreenState.h"
#include "app/shell/Fonts.h"
#include "app/shell/Palette.h"
#include "app/shell/Toolkit.h"
#include "platform/animation/Animator.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace vk {

namespace {
// The banner is 70 points tall, and its tap button is the same height; with its top at kHiddenTop
// (−80) its bottom edge sits at −10, just above the screen.
constexpr double kHeight = 70;
constexpr double kHiddenTop = -80;
// kShownFor is the number of seconds from when the picture settles until the slide-out. kGap is
// the pause between one banner's slide-out and the next banner.
constexpr double kShownFor = 5.0;
constexpr double kGap = 0.5;
const QString kOutName = QStringLiteral("animateNewMatchesViewOut");
const QString kNextName = QStringLiteral("notifyOfNewMatches");
} // namespace

// The counter is reset, and notifyOfNewMatches shows index 0 and raises it to 1. isRunning
// therefore turns true only once a banner is actually shown. With an empty newMatchesArray the
// counter stays 0 and nothing appears.
void MatchBanner::startRun()
{
    m_newMatchesCounter = 0;
    notifyOfNewMatches();
}

void MatchBanner::notifyOfNewMatches()
{
    MemberLists &s = m_member;
    const int k = m_newMatchesCounter;
    // Past the end of the array nothing is shown and the counter is left as it is.
    if (k >= s.newMatchesArray.size())
        return;
    const MyMatch match = s.newMatchesArray.at(k);
    const double W = m_screen.screen.screenWidth;

    // Only one banner view is ever in the root: the previous one, already slid out, is removed
    // here before the next one is built.
    if (m_newMatchesView)
        m_newMatchesView->removeFromSuperview();
    m_newMatchesView = View::create(QRectF(0, kHiddenTop, W, kHeight));
    m_newMatchesView->setName(QStringLiteral("newMatchesView"));
    // Said aloud as it slides in.
    m_newMatchesView->setAccessibilityRole(AccessibleRole::Alert);
    m_newMatchesView->setAccessibilityLabel(QStringLiteral("Ny match"));
    m_newMatchesView->setAccessibilityHint(QStringLiteral("Du og %1 er en match!").arg(match.displayName));
    m_newMatchesView->setBackgroundColor(Qt::white);
    m_newMatchesView->setShadow({ .color = Qt::darkGray, .opacity = 0.5, .offset = { 0, 15 } });
    m_screen.root->addSubview(m_newMatchesView);

    auto picture = ImageView::create(Image(), QRectF(5, 20, 40, 40));
    picture->setName(QStringLiteral("newMatchPicture"));
    picture->setBackgroundColor(Qt::white);
    picture->setContentMode(ContentMode::AspectFill);
    picture->setClipsToBounds(true);
    picture->setCornerRadius(20);
    // The picture starts transparent; MatchPicture::load fades it in to alpha 1.
    picture->setAlpha(0);
    m_newMatchesView->addSubview(picture);

    auto label = Label::create(
        QRectF(50, 20, W - 65, 40), QStringLiteral("Du og %1 er en match!").arg(match.displayName));
    label->setName(QStringLiteral("newMatchLabel"));
    label->setFont(fonts::ubuntuLight(14));
    label->setTextColor(palette::darkGrey());
    label->setAlignment(TextAlignment::Left);
    m_newMatchesView->addSubview(label);

    // The button covers the whole banner and is added last, so it lies over the picture and label
    // and takes every tap on the banner.
    auto button = Button::create(QRectF(0, 0, W, kHeight));
    button->setName(QStringLiteral("newMatchesButton"));
    button->setAccessibilityLabel(QStringLiteral("Vis Mine Matcher"));
    button->addTarget(ControlEvent::TouchUpInside, [this](Control &) { tapped(); });
    m_newMatchesView->addSubview(button);

    // The banner stays its time from when its picture shows, however long the picture takes.
    const Ref<View> banner = m_newMatchesView;
    // The callback compares its captured view with the current one. A late load of a banner that
    // has since been replaced therefore schedules no slide-out. Use::Banner reaches `settled`
    // whether or not the fetch yields a picture.
    m_pictures.load(picture, match.profilePic, MatchPicture::Use::Banner, [this, banner] {
        if (banner == m_newMatchesView)
            m_loop.afterNamed(kOutName, kShownFor, [this] { animateNewMatchesViewOut(); });
    });
    m_screen.kit.animator().animate(0.3, [&](AnimationChanges &c) { c.setY(m_newMatchesView, 0); });
    // The counter is advanced only after the banner is shown. For three new matches it reads 1, 2
    // and 3 after each banner.
    m_newMatchesCounter = k + 1;
}

void MatchBanner::animateNewMatchesViewOut()
{
    MemberLists &s = m_member;
    // The view only slides up to kHiddenTop here; it stays in the root until the next
    // notifyOfNewMatches removes it.
    if (m_newMatchesView)
        m_screen.kit.animator().animate(
            0.3, [&](AnimationChanges &c) { c.setY(m_newMatchesView, kHiddenTop); });
    // Example with two matches: banner 0 leaves the counter at 1, and 1 < 2 schedules banner 1.
    // That leaves the counter at 2, and 2 < 2 fails, so the array is cleared.
    if (m_newMatchesCounter < s.newMatchesArray.size()) {
        m_loop.afterNamed(kNextName, kGap, [this] { notifyOfNewMatches(); });
    } else {
        s.newMatchesArray.clear();
        // A counter of 0 ends the run: isRunning turns false, and getMyMatches stops deferring to
        // the banner.
        m_newMatchesCounter = 0;
    }
}

} // namespace vk
