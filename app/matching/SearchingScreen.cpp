// The searching screen.
#include "app/matching/SearchingScreen.h"

#include "app/matching/CandidateSearch.h"
#include "app/model/MemberLists.h"
#include "app/model/ScreenState.h"
#include "app/service/MatchService.h"
#include "app/service/Settings.h"
#include "app/shell/Fonts.h"
#include "app/shell/Palette.h"
#include "app/shell/Toolkit.h"
#include "platform/animation/Animator.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace vk {

namespace {
// Both halves of the pulse run under this one key.
const QString kPulseKey = QStringLiteral("pulse");
} // namespace

// A previous searching screen is removed first. The new one starts at y = H, just off the bottom,
// and is on the root view before the pulse starts and the slide up runs.
void SearchingScreen::show()
{
    const ScreenState &s = m_screen.screen;
    Toolkit &kit = m_screen.kit;
    const double W = s.screenWidth;
    const double H = s.screenHeight;

    if (m_loadingView)
        m_loadingView->removeFromSuperview();
    m_loadingView = ImageView::create(kit.image(QStringLiteral("mainback.png")), QRectF(0, H, W, H));
    m_loadingView->setName(QStringLiteral("loadingView"));
    m_loadingView->setUserInteractionEnabled(true);

    auto bar = kit.generateTopBar(QStringLiteral("VakoMatch"));
    auto close = kit.halfSizeImageButton(QStringLiteral("closebutton.png"), QPointF());
    // The close button pokes 10 points past the right edge of the bar, 5 from its top.
    close->setOrigin(QPointF(W - close->frame().width() + 10, 5));
    close->setName(QStringLiteral("loadingCloseButton"));
    close->setAccessibilityLabel(QStringLiteral("Lukk"));
    close->setCancel(true);
    close->addTarget(ControlEvent::TouchDown, [&kit](Control &b) { kit.buttonReleaseAnim(b.ref()); });
    // The bar's close button and the cancel button below both emit cancelled.
    close->addTarget(ControlEvent::TouchUpInside, [this](Control &) { cancelled(); });
    bar->addSubview(close);
    m_loadingView->addSubview(bar);

    const QSizeF frameSize = kit.halfSize(QStringLiteral("profilepiccircle.png"));
    // The picture frame's top is placed so its centre sits 20 above mid-screen. For H = 667 and a
    // frame height of 100: 333.5 − 20 − 50 = 263.5.
    const double top = H / 2 - 20 - frameSize.height() / 2;
    buildOwnPicture(top);

    auto text = Label::create(
        QRectF(0, top + frameSize.height() + 20, W, 20), QStringLiteral("Søker etter matcher"));
    text->setName(QStringLiteral("searchingLabel"));
    text->setFont(fonts::ubuntuLight(14));
    text->setTextColor(palette::darkGrey());
    text->setAlignment(TextAlignment::Center);
    m_loadingView->addSubview(text);

    const QSizeF cancelSize = kit.halfSize(QStringLiteral("cancelbutton.png"));
    // Centred across the width, 30 below the top of the searching text.
    auto cancel = kit.halfSizeImageButton(
        QStringLiteral("cancelbutton.png"), QPointF((W - cancelSize.width()) / 2, text->frame().y() + 30));
    cancel->setName(QStringLiteral("loadingCancelButton"));
    cancel->setAccessibilityLabel(QStringLiteral("Avbryt søket"));
    cancel->addTarget(ControlEvent::TouchDown, [&kit](Control &b) { kit.buttonPressAnim(b.ref()); });
    cancel->addTarget(ControlEvent::TouchUpInside, [this](Control &) { cancelled(); });
    m_loadingView->addSubview(cancel);

    // Made for the sections that show them; this screen does not place them.
    m_settingsButton = Button::create(QRectF(0, 0, 70, 70));
    m_settingsButton->setImage(kit.image(QStringLiteral("settings.png")));
    m_settingsButton->setAccessibilityLabel(QStringLiteral("Innstillinger"));
    m_settingsButton->addTarget(ControlEvent::TouchUpInside, [this](Control &) { settingsPressed(); });
    m_loadingChatButton = Button::create(QRectF(0, 0, 70, 70));
    m_loadingChatButton->setImage(kit.image(QStringLiteral("chatbubbles.png")));
    m_loadingChatButton->setAccessibilityLabel(QStringLiteral("Chat"));
    m_loadingChatButton->setImage(kit.image(QStringLiteral("chatbubbleSel.png")), ControlState::Selected);
    m_loadingChatButton->addTarget(ControlEvent::TouchUpInside, [this](Control &) { chatPressed(); });

    m_screen.root->addSubview(m_loadingView);
    showLoadingAnimation();
    kit.animator().animate(0.3, [&](AnimationChanges &c) { c.setY(m_loadingView, 0); });
}

void SearchingScreen::buildOwnPicture(double top)
{
    Toolkit &kit = m_screen.kit;
    auto frame = kit.centredHalfSizeImage(QStringLiteral("profilepiccircle.png"), top);
    frame->setName(QStringLiteral("loadingPicFrame"));
    // The blue circle shares the frame's rectangle and goes in before the frame, so it pulses
    // behind it at half opacity.
    m_blueCircle = ImageView::create(kit.image(QStringLiteral("bluecircle.png")), frame->frame());
    m_blueCircle->setName(QStringLiteral("blueCircle"));
    m_blueCircle->setAlpha(0.5);
    m_loadingView->addSubview(m_blueCircle);
    m_loadingView->addSubview(frame);

    const QRectF inner = frame->frame().adjusted(5, 5, -5, -5);
    auto picture = ImageView::create(Image(), inner);
    picture->setName(QStringLiteral("loadingProfilePic"));
    picture->setContentMode(ContentMode::AspectFill);
    picture->setClipsToBounds(true);
    picture->setCornerRadius(inner.width() / 2);
    picture->setAlpha(0);
    m_loadingView->addSubview(picture);

    auto fadeIn = [&kit, picture](const Image &image) {
        picture->setImage(image);
        kit.animator().animate(0.3, [&](AnimationChanges &c) { c.setAlpha(picture, 1); });
    };
    const QString pic = m_member.myUser.profilePic;
    if (CandidateSearch::isPlaceholderPicture(pic, m_settings.memberSiteLiveBase)) {
        fadeIn(kit.image(QStringLiteral("missingimage.png")));
        return;
    }
    WeakRef<ImageView> weak = picture;
    m_service.fetchPicture(pic, [fadeIn, weak](std::optional<QImage> image) {
        if (image && weak.lock())
            fadeIn(Image::fromImage(*image));
    });
}

// One pulse: the circle jumps to scale 0.5, grows to 1.5 in 0.6 s, then shrinks back to 0.5 in
// 0.99 s. The next pulse starts only if this screen still exists and is still the current one, so
// a slid-away or replaced screen stops pulsing.
void SearchingScreen::showLoadingAnimation()
{
    if (!m_loadingView || !m_blueCircle)
        return;
    Animator &animator = m_screen.kit.animator();
    Ref<ImageView> circle = m_blueCircle;
    WeakRef<View> screen = m_loadingView;
    circle->setScale(0.5);
    animator.basic(circle, AnimProperty::Scale, { 1.5, 1.5, 0, 0 }, 0.6, Curve::Linear, kPulseKey,
        [this, circle, screen](bool) {
            m_screen.kit.animator().basic(circle, AnimProperty::Scale, { 0.5, 0.5, 0, 0 }, 0.99,
                Curve::Linear, kPulseKey, [this, screen](bool) {
                    if (screen.lock() && screen.lock() == m_loadingView)
                        showLoadingAnimation();
                });
        });
}

// The removal after the slide runs only if the same screen is still current; a screen shown
// meanwhile is kept.
void SearchingScreen::slideAway()
{
    if (!m_loadingView)
        return;
    Ref<View> screen = m_loadingView;
    m_screen.kit.animator().animate(
        0.3, [&](AnimationChanges &c) { c.setY(screen, m_screen.screen.screenHeight); },
        [this, screen](bool) {
            if (screen == m_loadingView)
                clearLoadingView();
        });
}

// Expects a current screen: the only caller checks that first. The circle is dropped too, so
// showLoadingAnimation() finds nothing to pulse.
void SearchingScreen::clearLoadingView()
{
    m_loadingView->removeFromSuperview();
    m_loadingView.reset();
    m_blueCircle.reset();
}

} // namespace vk
