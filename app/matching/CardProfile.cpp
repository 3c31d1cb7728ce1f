// A card's full profile.
#include "app/matching/CardProfile.h"

#include "app/matching/CandidateCards.h"
#include "app/model/ScreenState.h"
#include "app/profile/ProfileLooks.h"
#include "app/shell/Navigator.h"
#include "app/shell/Toolkit.h"
#include "platform/animation/Animator.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/BlurView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextView.h"

#include <algorithm>

namespace vk {

// Both None and Profile leave the switch and reach close(), so a toggle from None also puts the
// card's views back to their layout and sets the mode to Match.
void CardProfile::toggle(Card &card)
{
    switch (m_navigator.viewMode()) {
    case ViewMode::Match:
        open(card);
        return;
    case ViewMode::MatchProfile:
        return; // a match's profile lies over the cards
    case ViewMode::None:
    case ViewMode::Profile:
        break;
    }
    close(card);
}

// Sets the mode to Profile before building anything, so the next toggle() on this card closes the
// profile. Each open rebuilds the close button, the card's info text and the blurred copy, and
// removes the previous ones first, so repeated opens leave one of each.
void CardProfile::open(Card &card)
{
    const auto candidate = m_cards.candidateOnCard(card.number);
    if (!candidate)
        return; // an emptied card has no profile to show
    Toolkit &kit = m_kit;
    const double W = m_screen.screenWidth;
    const double H = m_screen.screenHeight;
    m_navigator.setViewMode(ViewMode::Profile);
    kit.buttonReleaseAnim(card.profButton);

    if (m_closeProfileButton)
        m_closeProfileButton->removeFromSuperview();
    // The close button lies over the heart view of the cards, not on the card itself, and starts
    // invisible; the opening animation fades it in.
    m_closeProfileButton = kit.halfSizeImageButton(QStringLiteral("closebutton.png"), QPointF());
    m_closeProfileButton->setOrigin(QPointF(W - m_closeProfileButton->frame().width() + 10, 5));
    m_closeProfileButton->setName(QStringLiteral("closeProfileButton"));
    m_closeProfileButton->setAccessibilityLabel(QStringLiteral("Lukk"));
    m_closeProfileButton->setCancel(true);
    m_closeProfileButton->setAlpha(0);
    m_closeProfileButton->addTarget(
        ControlEvent::TouchDown, [&kit](Control &b) { kit.buttonReleaseAnim(b.ref()); });
    // The card number is captured rather than the card, and the card is looked up again by number
    // when the button is released.
    const int number = card.number;
    m_closeProfileButton->addTarget(ControlEvent::TouchUpInside, [this, number](Control &) {
        // The toggle runs from a short named timer, not inside the touch handler. The mode is
        // Profile by then, so toggle() closes this card's profile.
        m_loop.afterNamed(
            QStringLiteral("closeMatchProf"), 0.01, [this, number] { toggle(m_cards.card(number)); });
    });
    m_cards.heartView()->addSubview(m_closeProfileButton);

    // Card 2 uses the second text slot and every other card number uses the first.
    Ref<TextView> &info = card.number == 2 ? m_infoText2 : m_infoText1;
    if (info)
        info->removeFromSuperview();
    // On screens under 500 points tall the text starts 50 above the details' bottom, otherwise 60
    // above.
    const double above = H < 500 ? 50 : 60;
    // The text ends above the buttons' row of the open profile (on low screens it would run under them).
    const double pictureHeight = card.picture->frame().height();
    // The buttons' new top, in the card's own coordinates: 105 above the screen's bottom, less the
    // card's offset.
    const double buttonsTop = H - 105 - card.view->frame().y();
    // The text fills the gap between the spot below the picture and 5 above the buttons, capped at
    // 60. For H = 667, card y 80 and picture height 300: 482 − 5 − 325 = 152, so 60. For H = 480,
    // card y 70: 305 − 5 − 325 = −25, so 0.
    const double infoHeight = std::clamp(buttonsTop - 5 - (pictureHeight + 25), 0.0, 60.0);
    info = looks::profileInfoText(
        QRectF(5, card.details->frame().bottom() - above, W - 10, infoHeight), candidate->infoText);
    info->setName(QStringLiteral("infoText%1").arg(card.number));
    View::Shadow shadow;
    shadow.color = Qt::white;
    shadow.opacity = 1.0;
    shadow.offset = QPointF(0.5, 0.5);
    shadow.radius = 1.0;
    info->setShadow(shadow);
    card.view->addSubview(info);

    // Brought forward before the blurred copy goes in; that copy is placed directly above the
    // picture, so these views stay over it.
    for (const Ref<View> &v : { Ref<View>(card.name), Ref<View>(card.details), Ref<View>(info),
             Ref<View>(card.likeButton), Ref<View>(card.dislikeButton), Ref<View>(card.profButton) })
        card.view->bringSubviewToFront(v.get());
    Ref<View> &bg = card.number == 2 ? m_bgPic2 : m_bgPic1;
    if (bg)
        bg->removeFromSuperview();
    // A same-sized copy of the picture with a blur layer on top. It starts fully transparent.
    auto copy = ImageView::create(card.picture->image(), card.picture->frame());
    copy->setContentMode(ContentMode::AspectFit);
    copy->addSubview(BlurView::create(BlurView::Style::ExtraLight, copy->bounds()));
    copy->setAlpha(0);
    bg = copy;
    card.view->insertSubviewAbove(bg, card.picture.get());

    const QRectF prof = card.profButton->frame();
    m_cards.rmTitleLabel()->setText(candidate->displayName);
    const Ref<TextView> infoView = info;
    // The buttons' row moves under the picture: profile button at its own x, like 50 to the right,
    // dislike 50 to the left, each 40 by 40. The picture shrinks to 0.93 at y 10. Details and text
    // follow at picture height + 15 and + 25; the 25 matches the gap used for the text height.
    kit.animator().animate(0.3, [&](AnimationChanges &c) {
        c.setAlpha(m_closeProfileButton, 1);
        if (m_cards.matchChatButton())
            c.setAlpha(m_cards.matchChatButton(), 0);
        c.setFrame(card.profButton, QRectF(prof.x(), buttonsTop, 40, 40));
        c.setFrame(card.likeButton, QRectF(prof.x() + 50, buttonsTop, 40, 40));
        c.setFrame(card.dislikeButton, QRectF(prof.x() - 50, buttonsTop, 40, 40));
        c.setAlpha(card.name, 0);
        c.setScale(card.picture, 0.93);
        c.setY(card.picture, 10);
        c.setY(card.details, pictureHeight + 15);
        c.setY(infoView, pictureHeight + 25);
        c.setAlpha(infoView, 1);
    });
    // The card's views and the candidate's pictures are copied into the timer, so the strip does
    // not depend on the card reference. It appears 0.35 s later, once the 0.3 s animation has
    // finished.
    const Ref<View> container = card.view;
    const Ref<ImageView> picture = card.picture;
    const QString pictures = candidate->pictures;
    m_loop.afterNamed(QStringLiteral("populateProfGallery"), 0.35,
        [this, container, picture, pictures] { m_strip.show(container, picture, pictures); });
}

// The blurred copies are removed 0.5 s later, after the 0.3 s fade below has ended. The mode
// becomes Match at once.
void CardProfile::close(const Card &card)
{
    m_loop.afterNamed(QStringLiteral("clearBGPics"), 0.5, [this] { clearBlurredCopies(); });
    m_navigator.setViewMode(ViewMode::Match);
    const CardLayout l = m_cards.layout();
    // Every card's info text goes, not only the sender's: none may stay behind a card's buttons.
    std::vector<Ref<TextView>> infos;
    // Only a text that still hangs on its own card's view is collected, so a text already moved or
    // removed is not touched.
    for (int n : { 1, 2 }) {
        const Ref<TextView> &info = n == 2 ? m_infoText2 : m_infoText1;
        if (info && info->superview() == m_cards.card(n).view.get())
            infos.push_back(info);
    }
    m_kit.animator().animate(
        0.3,
        [&](AnimationChanges &c) {
            m_strip.fadeOut(c);
            // Both cards are restored, whichever card was sent: both blurred copies fade out and
            // both pictures return to full opacity.
            for (const Ref<View> &v : { m_bgPic1, m_bgPic2 }) {
                if (v)
                    c.setAlpha(v, 0);
            }
            for (int n : { 1, 2 })
                c.setAlpha(m_cards.card(n).picture, 1);
            // Only the given card's buttons, picture, name and details go back to the resting
            // frames of the cards' layout.
            c.setFrame(card.profButton, l.profButton);
            c.setFrame(card.likeButton, l.likeButton);
            c.setFrame(card.dislikeButton, l.dislikeButton);
            c.setScale(card.picture, 1);
            c.setOrigin(card.picture, l.picture.topLeft());
            c.setFrame(card.name, l.name);
            c.setAlpha(card.name, 1);
            c.setFrame(card.details, l.details);
            for (const Ref<TextView> &info : infos)
                c.setAlpha(info, 0);
            if (m_closeProfileButton)
                c.setAlpha(m_closeProfileButton, 0);
            if (m_cards.matchChatButton())
                c.setAlpha(m_cards.matchChatButton(), 1);
        },
        [this, infos](bool) {
            // Unless the profile opened again meanwhile, the faded texts are taken off the cards.
            if (m_navigator.viewMode() != ViewMode::Match)
                return;
            for (const Ref<TextView> &info : infos)
                info->removeFromSuperview();
        });
    // The title bar's text that open() set to the candidate's name goes back to the app's title.
    if (m_cards.rmTitleLabel())
        m_cards.rmTitleLabel()->setText(QStringLiteral("VakoMatch"));
}

void CardProfile::clearBlurredCopies()
{
    // Each slot is emptied even when it holds nothing, so the next open() finds no copy to remove.
    for (Ref<View> *bg : { &m_bgPic1, &m_bgPic2 }) {
        if (*bg)
            (*bg)->removeFromSuperview();
        bg->reset();
    }
}

} // namespace vk
