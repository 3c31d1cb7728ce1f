// The match screen.
#include "app/matching/MatchScreen.h"

#include "app/matching/CandidateSearch.h"
#include "app/model/MemberLists.h"
#include "app/model/ScreenState.h"
#include "app/push/DeviceRegistration.h"
#include "app/service/MatchService.h"
#include "app/service/Settings.h"
#include "app/shell/Fonts.h"
#include "app/shell/Palette.h"
#include "app/shell/Toolkit.h"
#include "platform/animation/Animator.h"
#include "platform/services/Analytics.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcMatch, "vk.match")

namespace vk {

namespace {
// A white-titled button with the given background image, used for both the message and close
// buttons.
Ref<Button> wideButton(Toolkit &kit, const QRectF &frame, const QString &title, const QString &background)
{
    auto button = Button::create(frame);
    button->setTitle(title);
    button->setTitleColor(Qt::white);
    button->setTitleFont(fonts::latoRegular(15));
    button->setBackgroundImage(kit.image(background));
    return button;
}
} // namespace

// The screen is built just below the visible area and slides up at the end. The current match and
// the chat partner are set from the candidate before the push goes out.
void MatchScreen::showMatchScreen(const VSUser &c)
{
    MemberLists &s = m_member;
    const ScreenState &screen = m_screen.screen;
    Toolkit &kit = m_screen.kit;
    const double W = screen.screenWidth;
    const double H = screen.screenHeight;
    m_analytics.track(QStringLiteral("Match"));

    // Only one match screen exists at a time; a previous one is removed without animation.
    if (m_matchView)
        m_matchView->removeFromSuperview();
    m_matchView = ImageView::create(kit.image(QStringLiteral("mainback.png")), QRectF(0, H, W, H));
    m_matchView->setName(QStringLiteral("matchView"));
    // Said aloud as it slides in.
    m_matchView->setAccessibilityRole(AccessibleRole::Alert);
    m_matchView->setAccessibilityLabel(QStringLiteral("Match!"));
    m_matchView->setAccessibilityHint(QStringLiteral("Du og %1 er en match!").arg(c.displayName));
    m_matchView->setUserInteractionEnabled(true);
    m_screen.root->addSubview(m_matchView);

    s.currMatchName = c.displayName;
    s.currChatUserID = c.userID;
    s.currMatch.userID = c.userID;
    s.currMatch.displayName = c.displayName;
    s.currMatch.profilePic = c.profilePic;
    const QString me = s.myUser.displayName;
    // The push carries the member's own name, so the matched member reads who they were matched
    // with.
    m_device.sendPush(me, s.currChatUserID, QStringLiteral("Ny match!"),
        QStringLiteral("Du har blitt matchet med %1! ").arg(me));

    m_matchView->addSubview(kit.generateTopBar(QStringLiteral("Match!")));
    auto frame = kit.centredHalfSizeImage(QStringLiteral("profilepiccircle.png"), 90);
    m_matchView->addSubview(frame);
    // The picture sits 5 points inside the circular frame on every side. A corner radius of half
    // its width makes it round.
    const QRectF inner = frame->frame().adjusted(5, 5, -5, -5);
    auto picture = ImageView::create(Image(), inner);
    picture->setName(QStringLiteral("matchPicture"));
    picture->setAccessibilityLabel(QStringLiteral("Profilbilde av %1").arg(c.displayName));
    picture->setBackgroundColor(Qt::white);
    picture->setContentMode(ContentMode::AspectFill);
    picture->setClipsToBounds(true);
    picture->setCornerRadius(inner.width() / 2);
    picture->setAlpha(0);
    m_matchView->addSubview(picture);
    auto fadeIn = [&kit, picture](const Image &image) {
        picture->setImage(image);
        kit.animator().animate(0.3, [&](AnimationChanges &ch) { ch.setAlpha(picture, 1); });
    };
    // A placeholder address shows the local missing-image picture. Otherwise the picture is
    // fetched, and on failure it stays invisible at alpha 0.
    if (CandidateSearch::isPlaceholderPicture(c.profilePic, m_settings.memberSiteLiveBase)) {
        fadeIn(kit.image(QStringLiteral("missingimage.png")));
    } else {
        m_service.fetchPicture(c.profilePic, [fadeIn](std::optional<QImage> image) {
            if (image)
                fadeIn(Image::fromImage(*image));
        });
    }

    // The title sits under the frame, 93 plus the frame's height from the top.
    auto title = Label::create(QRectF(0, 93 + frame->frame().height(), W, 30),
        QStringLiteral("Du og %1 er en match!").arg(c.displayName));
    title->setName(QStringLiteral("matchTitle"));
    title->setFont(fonts::latoRegular(18));
    title->setTextColor(palette::darkGrey());
    title->setAlignment(TextAlignment::Center);
    m_matchView->addSubview(title);

    // The explanation takes the middle half of the width. Zero lines lets it wrap within its 80
    // points.
    auto text = Label::create(QRectF(W / 4, title->frame().bottom() + 5, W / 2, 80),
        QStringLiteral("Det betyr at dere kan sende hverandre meldinger"));
    text->setFont(fonts::ubuntuLight(14));
    text->setTextColor(palette::darkGrey());
    text->setAlignment(TextAlignment::Center);
    text->setNumberOfLines(0);
    text->setUserInteractionEnabled(false);
    m_matchView->addSubview(text);

    // A 200-wide button centred under the explanation.
    auto message = wideButton(kit, QRectF((W - 200) / 2, text->frame().bottom(), 200, 50),
        QStringLiteral("Send melding nå"), QStringLiteral("greenbuttonback.png"));
    message->setName(QStringLiteral("sendMessageNowButton"));
    message->addTarget(ControlEvent::TouchUpInside, [this](Control &) { messageNowPressed(); });
    m_matchView->addSubview(message);

    // The close button spans the width less 10 on each side, 10 above the bottom edge.
    auto close = wideButton(kit, QRectF(10, H - 60, W - 20, 50), QStringLiteral("Lukk"),
        QStringLiteral("fullengthbuttonback.png"));
    close->setName(QStringLiteral("closeMatchButton"));
    close->setCancel(true);
    close->addTarget(ControlEvent::TouchDown, [&kit](Control &b) { kit.buttonPressAnim(b.ref()); });
    close->addTarget(ControlEvent::TouchUpInside, [this](Control &b) { closeMatchView(b.ref()); });
    m_matchView->addSubview(close);

    kit.animator().animate(0.3, [&](AnimationChanges &ch) { ch.setY(m_matchView, 0); });
}

// The button, when given, gets its release animation. The slide-down removes the screen only if it
// is still the current one, so a match screen shown during the slide is kept.
void MatchScreen::closeMatchView(const Ref<View> &button)
{
    if (button)
        m_screen.kit.buttonReleaseAnim(button);
    if (!m_matchView)
        return;
    const Ref<View> view = m_matchView;
    m_screen.kit.animator().animate(
        0.3, [&](AnimationChanges &c) { c.setY(view, m_screen.screen.screenHeight); },
        [this, view](bool) {
            if (view != m_matchView)
                return;
            m_matchView->removeFromSuperview();
            m_matchView.reset();
        });
}

void MatchScreen::bringMatchViewToFront()
{
    if (m_matchView)
        m_screen.root->bringSubviewToFront(m_matchView.get());
}

// Removes the screen at once without animating, and empties the slot even when it holds nothing.
void MatchScreen::clearIsMatchView()
{
    if (m_matchView)
        m_matchView->removeFromSuperview();
    m_matchView.reset();
}

void MatchScreen::updateMatches(const QString &userID)
{
    m_service.send(
        Endpoint::AddMatch, { m_member.myUser.userID, userID },
        [this](const HttpResponse &r) { addMatchSuccess(r.text()); },
        [](const HttpError &) { qCDebug(lcMatch) << "add-match request failed"; });
}

// The answer is split on commas. "m1,u1,u2,pic,name" becomes a new match, appended and made
// current; fields past the fifth are ignored. With fewer fields, the first is looked up among the
// member's matches; if none has that id, the current match stays unchanged. matchAdded fires
// either way.
void MatchScreen::addMatchSuccess(const QString &answer)
{
    MemberLists &s = m_member;
    const QStringList fields = answer.split(QLatin1Char(','));
    if (fields.size() >= 5) {
        MyMatch match;
        match.matchID = fields.at(0);
        match.userID1 = fields.at(1);
        match.userID2 = fields.at(2);
        match.profilePic = fields.at(3);
        match.displayName = fields.at(4);
        s.myMatches.append(match);
        s.currMatch = match;
    } else {
        // One field is the id of an existing match. Two to four fields are no form the service sends;
        // their first field is read the same way, so a known match is still found and nothing else changes.
        const QString id = fields.first();
        for (const MyMatch &m : s.myMatches) {
            if (m.matchID == id) {
                MyMatch found;
                found.matchID = m.matchID;
                found.userID1 = m.userID1;
                found.userID2 = m.userID2;
                found.profilePic = m.profilePic;
                found.displayName = m.displayName;
                s.currMatch = found;
                break;
            }
        }
    }
    matchAdded();
}

} // namespace vk
