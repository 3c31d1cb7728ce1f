// The chat partner's profile.
#include "app/chat/PartnerProfile.h"

#include "app/matching/CandidateCards.h"
#include "app/matching/CandidateSearch.h"
#include "app/model/MemberLists.h"
#include "app/model/ScreenState.h"
#include "app/profile/MatchProfileAnswer.h"
#include "app/profile/ProfileLooks.h"
#include "app/service/MatchService.h"
#include "app/service/Settings.h"
#include "app/shell/Fonts.h"
#include "app/shell/Navigator.h"
#include "app/shell/Palette.h"
#include "app/shell/Toolkit.h"
#include "platform/animation/Animator.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextView.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcPartner, "vk.partner")

namespace vk {

namespace {
// Builds a centred, black Ubuntu Light label with a white glow of the given radius. The name line
// and the details line under the picture both use it and differ only in size and glow.
Ref<Label> shadowedLabel(const QRectF &frame, const QString &text, double size, double radius)
{
    auto label = Label::create(frame, text);
    label->setFont(fonts::ubuntuLight(size));
    label->setTextColor(Qt::black);
    label->setAlignment(TextAlignment::Center);
    looks::setWhiteGlow(label, radius);
    return label;
}
} // namespace

PartnerProfile::PartnerProfile(ScreenKit screen, RunLoop &loop, PictureCache &pictures,
    const Settings &settings, const MemberLists &member, Navigator &navigator, MatchService &service,
    const CandidateCards &cards)
    : m_screen(screen)
    , m_loop(loop)
    , m_settings(settings)
    , m_member(member)
    , m_navigator(navigator)
    , m_service(service)
    , m_cards(cards)
    , m_strip(screen.kit, pictures, loop, screen.screen)
{
}

void PartnerProfile::showMatchFromChat()
{
    // The request carries only the ID of the member being chatted with. An answer goes through
    // showProfileSuccess. A failure is only logged, so nothing on screen changes and no view is
    // built.
    m_service.send(
        Endpoint::GetMatchProfile, { m_member.currChatUserID },
        [this](const HttpResponse &r) { showProfileSuccess(r.text()); },
        [](const HttpError &) { qCDebug(lcPartner) << "profile request failed"; });
}

void PartnerProfile::showProfileSuccess(const QString &body)
{
    // An answer that MatchProfileAnswer cannot read leaves the screen as it is.
    if (const std::optional<SearchMatch> profile = MatchProfileAnswer::read(body))
        setUpProfileView(*profile);
}

void PartnerProfile::setUpProfileView(const SearchMatch &m)
{
    const ScreenState &s = m_screen.screen;
    Toolkit &kit = m_screen.kit;
    const double W = s.screenWidth;
    const double H = s.screenHeight;
    // The match is kept so that expandMatchProfile can later read its info text and its pictures.
    m_currProfMatch = m;
    m_navigator.setViewMode(ViewMode::MatchProfile);
    m_navigator.setSection(Section::MatchProfile);
    m_screen.root->endEditing();
    // The strip and any earlier profile view are removed first, so setting up a second profile
    // leaves only one profile view in the root.
    m_strip.remove();
    if (m_matchProfileView)
        m_matchProfileView->removeFromSuperview();

    // The view starts one screen height down (y = H) and slides up to y = 0 at the end of this
    // method.
    m_matchProfileView = View::create(QRectF(0, H, W, H));
    m_matchProfileView->setName(QStringLiteral("matchProfileView"));
    m_matchProfileView->setBackgroundColor(Toolkit::colorWithHexString(QStringLiteral("F0F0F0")));
    m_matchProfileView->addSubview(
        ImageView::create(kit.image(QStringLiteral("mainback.png")), QRectF(0, 0, W, H)));
    auto bar = kit.generateTopBar(m.displayName);
    const QSizeF closeSize = kit.halfSize(QStringLiteral("closebutton.png"));
    // The close image sits 10 points past the right edge minus its width. The wide button is an
    // imageless 40×50 area over the same corner that enlarges the touch target. Both get the same
    // press animation and the same close action.
    auto close
        = kit.halfSizeImageButton(QStringLiteral("closebutton.png"), QPointF(W - closeSize.width() + 10, 5));
    close->setName(QStringLiteral("closeMatchProfileButton"));
    auto wide = Button::create(QRectF(W - closeSize.width() - 20, 0, 40, 50));
    for (const Ref<Button> &b : { close, wide }) {
        b->addTarget(ControlEvent::TouchDown, [&kit](Control &c) { kit.buttonReleaseAnim(c.ref()); });
        b->addTarget(ControlEvent::TouchUpInside, [this](Control &c) { closeMatchProfileView(c.ref()); });
        bar->addSubview(b);
    }
    m_matchProfileView->addSubview(bar);
    auto spinner = ActivityIndicator::create(ActivityIndicator::Style::Gray);
    // For a 30×30 spinner, x = W/2 − 15 centres it. y = H/2 − 30 puts its centre 15 points above
    // the screen's centre: with H = 667, y = 303.5.
    spinner->setFrame(QRectF(W / 2 - 15, H / 2 - 15 - 15, 30, 30));
    spinner->startAnimating();
    m_matchProfileView->addSubview(spinner);

    // The picture spans from y = 70 with height H − 198, so with H = 667 it is 469 high and ends
    // at 539. It stays transparent until its image arrives, which leaves the spinner behind it
    // visible in the meantime.
    m_matchProfilePic = ImageView::create(Image(), QRectF(0, 70, W, H - 198));
    m_matchProfilePic->setName(QStringLiteral("matchProfilePic"));
    m_matchProfilePic->setContentMode(ContentMode::AspectFit);
    m_matchProfilePic->setAlpha(0);
    m_matchProfileView->addSubview(m_matchProfilePic);

    const QRectF pic = m_matchProfilePic->frame();
    // The name sits 2 points under the picture's frame, at y = 541 with H = 667. The details line
    // overlaps the name's bottom by 5 points.
    m_profNameLabel = shadowedLabel(QRectF(10, pic.bottom() + 2, W - 20, 30), m.displayName, 18, 0.5);
    m_profNameLabel->setName(QStringLiteral("profNameLabel"));
    m_matchProfileView->addSubview(m_profNameLabel);
    const float km = m_cards.shownDistance(m.lat, m.lon);
    m_profDetLabel = shadowedLabel(QRectF((W - 200) / 2, m_profNameLabel->frame().bottom() - 5, 200, 20),
        CandidateCards::detailsText(m.age, km), 12, 1.0);
    m_profDetLabel->setName(QStringLiteral("profDetLabel"));
    m_matchProfileView->addSubview(m_profDetLabel);
    const QSizeF profSize = kit.halfSize(QStringLiteral("profilebutton.png"));
    m_matchProfButton = Button::create(QRectF(
        (W - profSize.width()) / 2, m_profDetLabel->frame().bottom(), profSize.width(), profSize.height()));
    m_matchProfButton->setName(QStringLiteral("matchProfButton"));
    m_matchProfButton->setImage(kit.image(QStringLiteral("profilebutton.png")));
    m_matchProfileView->addSubview(m_matchProfButton);
    m_screen.root->addSubview(m_matchProfileView);

    // This handle is compared with m_matchProfilePic when the picture arrives. If a newer
    // setUpProfileView has replaced the picture by then, the late image is dropped.
    const Ref<ImageView> picture = m_matchProfilePic;
    // Fades the image in over 0.3 s. Half a second later it expands the profile on its own, but
    // only while the navigator is still in MatchProfile mode, so a profile closed in between stays
    // closed.
    auto shown = [this, &kit, picture](const Image &image) {
        picture->setImage(image);
        kit.animator().animate(0.3, [&](AnimationChanges &c) { c.setAlpha(picture, 1); });
        m_loop.afterNamed(QStringLiteral("expandMatchProfile"), 0.5, [this] {
            if (m_navigator.viewMode() == ViewMode::MatchProfile)
                expandMatchProfile(m_matchProfButton);
        });
    };
    // A placeholder picture URL under the live site base is never fetched; the bundled
    // missing-image picture is shown in its place.
    if (CandidateSearch::isPlaceholderPicture(m.profilePic, m_settings.memberSiteLiveBase)) {
        shown(kit.image(QStringLiteral("missingimage.png")));
    } else {
        // A failed fetch (no image) leaves the picture transparent and the spinner running.
        m_service.fetchPicture(m.profilePic, [shown, picture, this](std::optional<QImage> image) {
            if (image && picture == m_matchProfilePic)
                shown(Image::fromImage(*image));
        });
    }
    kit.animator().animate(0.3, [&](AnimationChanges &c) { c.setY(m_matchProfileView, 0); });
}

void PartnerProfile::expandMatchProfile(const Ref<Button> &sender)
{
    // The named timer can fire after the view has been closed and reset; then there is nothing to
    // expand.
    if (!m_matchProfileView)
        return;
    Toolkit &kit = m_screen.kit;
    const double W = m_screen.screen.screenWidth;
    const double H = m_screen.screen.screenHeight;
    if (sender)
        kit.buttonReleaseAnim(sender);
    // The earlier info text is removed, so expanding twice does not stack two text views.
    if (m_infoText)
        m_infoText->removeFromSuperview();
    // The info text is created 40 points (screens under 500 high) or 60 points above the details
    // label's bottom. The animation below then moves it under the details line.
    const double above = H < 500 ? 40 : 60;
    m_infoText = looks::profileInfoText(
        QRectF(5, m_profDetLabel->frame().bottom() - above, W - 10, 60), m_currProfMatch.infoText);
    m_infoText->setName(QStringLiteral("infoText1"));
    m_infoText->setTextColor(palette::darkGrey());
    m_matchProfileView->addSubview(m_infoText);
    // The positions below are computed from the picture's unscaled height. With H = 667:
    // pictureBottom = 80 + 469 = 549, details at 564, and the info text at 564 plus the details
    // label's height (20) = 584.
    const double pictureBottom = 80 + m_matchProfilePic->frame().height();
    const Ref<TextView> info = m_infoText;
    kit.animator().animate(0.3, [&](AnimationChanges &c) {
        c.setScale(m_matchProfilePic, 0.93);
        c.setY(m_matchProfilePic, 80);
        c.setAlpha(m_profNameLabel, 0);
        // The profile button has opened the profile; the info text moves into its place.
        if (m_matchProfButton)
            c.setAlpha(m_matchProfButton, 0);
        c.setY(m_profDetLabel, pictureBottom + 15);
        c.setY(info, pictureBottom + 15 + m_profDetLabel->frame().height());
        c.setAlpha(info, 1);
    });
    // Copies are captured so that the strip, shown 0.35 s later just after the 0.3 s animation
    // ends, goes into this expansion's view and picture with this match's pictures.
    const Ref<View> container = m_matchProfileView;
    const Ref<ImageView> picture = m_matchProfilePic;
    const QString pictures = m_currProfMatch.pictures;
    m_loop.afterNamed(QStringLiteral("populateProfGallery"), 0.35,
        [this, container, picture, pictures] { m_strip.show(container, picture, pictures); });
}

void PartnerProfile::closeMatchProfileView(const Ref<View> &button)
{
    // The closing signal and the switch to the Matches section happen even when no profile view
    // exists.
    closing();
    m_navigator.setSection(Section::Matches);
    if (button)
        m_screen.kit.buttonReleaseAnim(button);
    if (!m_matchProfileView)
        return;
    const Ref<View> view = m_matchProfileView;
    m_screen.kit.animator().animate(
        0.3, [&](AnimationChanges &c) { c.setY(view, m_screen.screen.screenHeight); },
        [this, view](bool) {
            // If a new profile was set up during the 0.3 s slide, the completion sees a different
            // view and leaves it and its strip alone.
            if (view != m_matchProfileView)
                return;
            m_strip.remove();
            m_matchProfileView->removeFromSuperview();
            m_matchProfileView.reset();
        });
}

} // namespace vk
