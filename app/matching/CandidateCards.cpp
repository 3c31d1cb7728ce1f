// The matching view and its two cards.
#include "app/matching/CandidateCards.h"

#include "app/matching/CandidateFilter.h"
#include "app/matching/CandidateSearch.h"
#include "app/matching/CardProfile.h"
#include "app/matching/LocationUpload.h"
#include "app/model/MemberLists.h"
#include "app/model/ScreenState.h"
#include "app/profile/ProfileLooks.h"
#include "app/service/MatchService.h"
#include "app/service/Settings.h"
#include "app/shell/Fonts.h"
#include "app/shell/Navigator.h"
#include "app/shell/Toolkit.h"
#include "platform/animation/Animator.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/SwipeGestureRecognizer.h"
#include "platform/ui/Touch.h"

#include <algorithm>

namespace vk {

namespace {
// Animation key shared by the press spring and the release spring on a card's picture.
const QString kPicScaleKey = QStringLiteral("picScale");
// Animation key shared by the verdict-mark springs in touchesEnded and playVerdict.
const QString kVerdictKey = QStringLiteral("verdict");
} // namespace

// m_mainMenu is stored as a reference to the caller's Ref, so that Ref must outlive this object.
// The profile helper is created here with a reference back to this object.
CandidateCards::CandidateCards(ScreenKit screen, const Settings &settings, MemberLists &member,
    Navigator &navigator, MatchService &service, RunLoop &loop, PictureCache &pictures,
    const LocationUpload &location, const Ref<ImageView> &mainMenu)
    : m_screen(screen)
    , m_settings(settings)
    , m_member(member)
    , m_navigator(navigator)
    , m_service(service)
    , m_loop(loop)
    , m_location(location)
    , m_mainMenu(mainMenu)
    , m_profile(std::make_unique<CardProfile>(*this, screen.kit, navigator, screen.screen, loop, pictures))
{
    // Card defaults to number 1. This gives m_card2 its number before buildCard replaces the whole
    // struct.
    m_card2.number = 2;
}

CandidateCards::~CandidateCards() = default;

// Card 1 maps to entry m_matchCounter and card 2 to the entry before it. With a counter of 1, card
// 1 reads entry 1 and card 2 reads entry 0. With a one-entry list, card 1 has no candidate.
std::optional<VSUser> CandidateCards::candidateOnCard(int number) const
{
    const QList<VSUser> &list = m_member.searchMatchesArray;
    const int entry = number == 2 ? m_matchCounter - 1 : m_matchCounter;
    if (entry < 0 || entry >= list.size())
        return std::nullopt;
    return list.at(entry);
}

// Age 22 and 3.6 km give "22 år, 4 Km unna", because %.0f rounds. A distance of 0 or less, such as
// the 0 that shownDistance returns without a location, leaves only "22 år".
QString CandidateCards::detailsText(int age, float km)
{
    if (km <= 0)
        return QString::asprintf("%i år", age);
    return QString::asprintf("%i år, %.0f Km unna", age, double(km));
}

// Returns 0 when the device location is unknown, which detailsText then shows as the age alone.
float CandidateCards::shownDistance(double lat, double lon) const
{
    const auto &here = m_location.currLocation();
    if (!here)
        return 0;
    const float d = CandidateFilter::distanceKm(here->latitude, here->longitude, lat, lon);
    const float radius = m_member.searchDistance;
    // Distances past the radius but no farther than 200 km are clamped to the radius. With a
    // radius of 50, 63.2 shows as 50, 40 stays 40, and 250 stays 250. From 200 km up,
    // CandidateFilter::limitKm applies no limit at all.
    return d > radius && d <= 200 ? radius : d;
}

// Recomputed on every call from the screen size and image sizes. For example, W 375 and H 667 give
// a card height of 557 and a picture of min(427, 375) = 375. A 60-point button row gives a footer
// of 105 and a spare of 77. That splits into 15.4 above the picture, 23.1 under it and 11.55 under
// the buttons.
CardLayout CandidateCards::layout() const
{
    const double W = m_screen.screen.screenWidth;
    const double H = m_screen.screen.screenHeight;
    Toolkit &kit = m_screen.kit;
    CardLayout l;
    // The card starts under the 70-point top bar and ends at H − 40, the bottom of the heart view
    // built in buildHeartView.
    l.card = QRectF(0, 70, W, H - 110);
    const QSizeF markSize = kit.image(QStringLiteral("bigCheck.png")).size() / 2.3;
    // The mark is centred horizontally and sits 90 points above the card's vertical middle.
    l.mark = QRectF((W - markSize.width()) / 2, (H - 110) / 2 - 90 - markSize.height() / 2, markSize.width(),
        markSize.height());

    // Top to bottom: the picture, the row of dislike, profile and like buttons, the nickname and the details
    // line. The picture is never higher than wide (a square picture fills it without a margin inside); what
    // the card has to spare goes into the gaps, so the footer keeps its proportions on every screen height.
    const QSizeF profSize = kit.halfSize(QStringLiteral("profilebutton.png")) / 1.2;
    const QSizeF xSize = kit.halfSize(QStringLiteral("dislikebutton.png")) * 1.3;
    const QSizeF checkSize = kit.halfSize(QStringLiteral("likebutton.png")) * 1.3;
    // The row is as tall as the tallest button, and each button is centred vertically within it.
    const double row = std::max({ profSize.height(), xSize.height(), checkSize.height() });
    constexpr double kNameHeight = 30;
    constexpr double kDetailsHeight = 20;
    constexpr double kDetailsRise = 5; // the details line starts this far above the nickname's bottom
    // The picture is H − 240 high, capped at the screen width, so it is never taller than wide.
    const double pictureHeight = std::min(H - 240, W);
    const double footer = row + kNameHeight - kDetailsRise + kDetailsHeight;
    // On short screens the spare is clamped at 0, so the gaps collapse instead of going negative.
    const double spare = std::max(0.0, l.card.height() - pictureHeight - footer);
    const double above = 0.2 * spare;
    const double underPicture = 0.3 * spare;
    // Only 65 % of the spare is handed out here; the remaining 35 % stays below the details line.
    const double underButtons = 0.15 * spare;

    l.picture = QRectF(0, above, W, pictureHeight);
    const double rowTop = l.picture.bottom() + underPicture;
    l.profButton = QRectF((W - profSize.width()) / 2, rowTop + (row - profSize.height()) / 2,
        profSize.width(), profSize.height());
    // The outer buttons lie 10 points beside the profile button.
    l.dislikeButton = QRectF(l.profButton.x() - 10 - xSize.width(), rowTop + (row - xSize.height()) / 2,
        xSize.width(), xSize.height());
    l.likeButton = QRectF(l.profButton.right() + 10, rowTop + (row - checkSize.height()) / 2,
        checkSize.width(), checkSize.height());
    l.name = QRectF((W - 130) / 2, rowTop + row + underButtons, 130, kNameHeight);
    l.details = QRectF((W - 200) / 2, l.name.bottom() - kDetailsRise, 200, kDetailsHeight);
    return l;
}

// The cards take turns, so each card skips the entry the other one shows. Card 2 decides entry 0
// and refills with counter + 1 = 2. Card 1 decides entry 1, the counter becomes 3, and card 1
// refills with 3. Card 2 then refills with 4.
void CandidateCards::setMCounter()
{
    m_matchCounter += 2;
}

void CandidateCards::setCardsHidden(bool hidden)
{
    // Before buildHeartView runs, the cards have no views, so those are skipped.
    for (const Card *card : { &m_card1, &m_card2 }) {
        if (card->view)
            card->view->setHidden(hidden);
    }
}

// --- building -----------------------------------------------------------------------------------------

void CandidateCards::buildHeartView()
{
    const ScreenState &s = m_screen.screen;
    Toolkit &kit = m_screen.kit;
    const double W = s.screenWidth;
    const double H = s.screenHeight;
    m_heartView = View::create(QRectF(0, 0, W, H - 40));
    m_heartView->setName(QStringLiteral("heartView"));
    // The background fills the heart view; resetPicView keeps it behind both cards.
    m_heartBack2 = ImageView::create(kit.image(QStringLiteral("mainback.png")), m_heartView->bounds());
    m_heartBack2->setName(QStringLiteral("heartBack2"));
    m_heartView->addSubview(m_heartBack2);

    // Interaction is enabled because the bar carries the report, settings and chat buttons.
    auto bar = ImageView::create(kit.image(QStringLiteral("topbarback.png")), QRectF(0, 0, W, 70));
    bar->setUserInteractionEnabled(true);
    m_rmTitleLabel = Label::create(QRectF(0, 15, W, 30), QStringLiteral("VakoMatch"));
    m_rmTitleLabel->setName(QStringLiteral("rmTitleLabel"));
    m_rmTitleLabel->setFont(fonts::latoRegular(18));
    m_rmTitleLabel->setTextColor(Qt::white);
    m_rmTitleLabel->setAlignment(TextAlignment::Center);
    bar->addSubview(m_rmTitleLabel);

    // The report line sits just under the title, at 15 + 30.
    m_reportButton1 = Button::create(QRectF((W - 200) / 2, 15 + 30, 200, 25));
    m_reportButton1->setName(QStringLiteral("reportButton1"));
    m_reportButton1->setTitle(QStringLiteral("Støtende innhold? Trykk her"));
    m_reportButton1->setTitleColor(Qt::white);
    m_reportButton1->setTitleFont(fonts::ubuntuLight(10));
    m_reportButton1->addTarget(ControlEvent::TouchUpInside, [this](Control &) { reportPressed(); });
    bar->addSubview(m_reportButton1);

    auto settings = Button::create(QRectF(-10, 5, 70, 70));
    settings->setName(QStringLiteral("matchSettingsButton"));
    settings->setAccessibilityLabel(QStringLiteral("Innstillinger"));
    auto gear = ImageView::create(kit.image(QStringLiteral("settings.png")), QRectF(20, 20, 30, 30));
    // The gear passes touches through so the settings button underneath gets the tap.
    gear->setUserInteractionEnabled(false);
    settings->addSubview(gear);
    settings->addTarget(ControlEvent::TouchUpInside, [this](Control &) { settingsPressed(); });
    bar->addSubview(settings);

    m_matchChatButton = Button::create(QRectF(W - 60, 5, 70, 70));
    m_matchChatButton->setName(QStringLiteral("matchChatButton"));
    m_matchChatButton->setAccessibilityLabel(QStringLiteral("Chat"));
    m_matchChatButton->setImage(kit.image(QStringLiteral("chatbubbles.png")));
    m_matchChatButton->setImage(kit.image(QStringLiteral("chatbubbleSel.png")), ControlState::Selected);
    // The bubbles are drawn 30 × 30 points like the gear opposite, so they end 10 points inside the bar's
    // edge (at their natural size they would run past it).
    m_matchChatButton->setImageEdgeInsets({ 15, 15, 15, 15 });
    m_matchChatButton->addTarget(ControlEvent::TouchUpInside, [this](Control &) { chatPressed(); });
    bar->addSubview(m_matchChatButton);
    m_heartView->addSubview(bar);

    // Card 2 is added last, so it lies on top, matching the m_activeView of 2 that
    // showSearchResults sets.
    m_card1 = buildCard(1);
    m_card2 = buildCard(2);
    m_screen.root->addSubview(m_heartView);
}

// The Card is returned by value and copied into m_card1 or m_card2. For that reason, every handler
// captures only the card's number and looks the live card up with cardOf when it fires.
Card CandidateCards::buildCard(int number)
{
    Toolkit &kit = m_screen.kit;
    const CardLayout l = layout();
    const QString n = QString::number(number);
    Card card;
    card.number = number;
    card.view = View::create(l.card);
    card.view->setName(QStringLiteral("pic%1View").arg(n));
    card.view->setBackgroundColor(Qt::white);

    const Image check = kit.image(QStringLiteral("bigCheck.png"));
    card.mark = ImageView::create(check, l.mark);
    card.mark->setName(QStringLiteral("matchImage%1").arg(n));
    // The mark and the picture start transparent; fillCard fades both in once a picture is set.
    card.mark->setAlpha(0);
    card.view->addSubview(card.mark);

    card.picture = ImageView::create(Image(), l.picture);
    card.picture->setName(QStringLiteral("profilePic%1").arg(n));
    card.picture->setContentMode(ContentMode::AspectFit);
    card.picture->setBackgroundColor(Qt::transparent);
    card.picture->setAlpha(0);
    card.picture->setUserInteractionEnabled(true);
    card.picture->onTouchesBegan = [this, number](const Touch &t) { touchesBegan(cardOf(number), t); };
    card.picture->onTouchesMoved = [this, number](const Touch &t) { touchesMoved(cardOf(number), t); };
    card.picture->onTouchesEnded = [this, number](const Touch &t) { touchesEnded(cardOf(number), t); };
    card.view->addSubview(card.picture);

    card.name = Label::create(l.name);
    card.name->setName(QStringLiteral("nameLabel%1").arg(n));
    card.name->setFont(fonts::ubuntuLight(18));
    card.name->setTextColor(Qt::black);
    card.name->setAlignment(TextAlignment::Center);
    looks::setWhiteGlow(card.name, 0.5);
    card.view->addSubview(card.name);

    card.details = Label::create(l.details);
    card.details->setName(QStringLiteral("detailsLabel%1").arg(n));
    card.details->setFont(fonts::ubuntuLight(12));
    card.details->setTextColor(Qt::black);
    card.details->setAlignment(TextAlignment::Center);
    looks::setWhiteGlow(card.details, 1.0);
    card.view->addSubview(card.details);

    // Each button animates on touch-down and passes the current card, fetched through
    // cardOf(number), to its action on release.
    auto button = [&](const QRectF &frame, const QString &name, const QString &background, auto action) {
        auto b = Button::create(frame);
        b->setName(name.arg(n));
        b->setBackgroundImage(kit.image(background));
        b->addTarget(ControlEvent::TouchDown, [&kit](Control &c) { kit.buttonPressAnim(c.ref()); });
        b->addTarget(
            ControlEvent::TouchUpInside, [this, number, action](Control &) { action(cardOf(number)); });
        card.view->addSubview(b);
        return b;
    };
    card.profButton = button(l.profButton, QStringLiteral("profButton%1"),
        QStringLiteral("newProfButton.png"), [this](Card &c) { m_profile->toggle(c); });
    card.profButton->setAccessibilityLabel(QStringLiteral("Profil"));
    // The badge sits over the profile button's corner and stays hidden until fillCard finds at
    // least two pictures.
    card.badge = ImageView::create(kit.image(QStringLiteral("images.png")), QRectF(25, -6, 25, 25));
    card.badge->setName(QStringLiteral("profBadge%1").arg(n));
    card.badge->setUserInteractionEnabled(false);
    card.badge->setHidden(true);
    card.profButton->addSubview(card.badge);
    card.dislikeButton = button(l.dislikeButton, QStringLiteral("dislikeButton%1"),
        QStringLiteral("bigX.png"), [this](Card &c) { disliked(c.dislikeButton); });
    card.likeButton = button(l.likeButton, QStringLiteral("likeButton%1"), QStringLiteral("bigCheck.png"),
        [this](Card &c) { liked(c.likeButton); });
    card.dislikeButton->setAccessibilityLabel(QStringLiteral("Ikke lik"));
    card.likeButton->setAccessibilityLabel(QStringLiteral("Lik"));

    // A downward swipe anywhere on the card toggles the full profile, just like the profile
    // button.
    card.view->addGestureRecognizer(SwipeGestureRecognizer::create(SwipeGestureRecognizer::Direction::Down,
        [this, number](GestureRecognizer &) { m_profile->toggle(cardOf(number)); }));
    m_heartView->addSubview(card.view);
    return card;
}

// --- filling ------------------------------------------------------------------------------------------

void CandidateCards::fillCard(Card &card, const VSUser &c, bool refill, std::function<void()> onPicture)
{
    Toolkit &kit = m_screen.kit;
    card.name->setText(c.displayName);
    card.picture->setAccessibilityLabel(QStringLiteral("Profilbilde av %1").arg(c.displayName));
    card.details->setText(detailsText(c.age, shownDistance(c.lat, c.lon)));
    // A candidate whose pictures field is "a.jpg,b.jpg" splits into 2 parts and shows the badge; a
    // field without a comma hides it.
    card.badge->setHidden(c.pictures.split(QLatin1Char(',')).size() < 2);

    // The Refs are captured by value so the delayed download callback can still reach the views
    // without holding a Card reference.
    const Ref<ImageView> picture = card.picture;
    const Ref<ImageView> mark = card.mark;
    auto show = [&kit, picture, mark, onPicture](const Image &image) {
        picture->setImage(image);
        kit.animator().animate(0.3, [&](AnimationChanges &ch) {
            ch.setAlpha(picture, 1);
            ch.setAlpha(mark, 1);
        });
        // onPicture runs once per shown picture, whether the placeholder or the downloaded one,
        // right after the fade starts.
        if (onPicture)
            onPicture();
    };
    const Image missing = kit.image(QStringLiteral("missingimage.png"));
    // A placeholder picture needs no download. Bumping the fill count still discards any download
    // pending from this card's previous candidate.
    if (CandidateSearch::isPlaceholderPicture(c.profilePic, m_settings.memberSiteLiveBase)) {
        ++card.filling;
        show(missing);
        return;
    }
    // The card may have been refilled with someone else by the time the picture arrives.
    const quint64 filling = ++card.filling;
    m_service.fetchPicture(c.profilePic,
        [this, show, missing, refill, filling, number = card.number](std::optional<QImage> image) {
            if (cardOf(number).filling != filling)
                return;
            // A picture that cannot be fetched shows the placeholder like an empty one, so the searching
            // screen that waits for the front card's picture is not left over finished cards.
            const bool unusable = !image || image->isNull() || (refill && image->width() < 10);
            show(unusable ? missing : Image::fromImage(*image));
        });
}

// Puts the card back to its resting layout with no candidate on it. Running animations are stopped
// first, so none can overwrite the frames set afterwards.
void CandidateCards::resetCard(Card &card)
{
    const CardLayout l = layout();
    Animator &animator = m_screen.kit.animator();
    m_profile->strip().remove();
    // Both marks are included because playVerdict changes the marks of both cards.
    for (const Ref<View> &v :
        { card.view, Ref<View>(card.picture), Ref<View>(m_card1.mark), Ref<View>(m_card2.mark),
            Ref<View>(card.profButton), Ref<View>(card.likeButton), Ref<View>(card.dislikeButton) })
        animator.removeAllAnimations(*v);
    card.view->setFrame(l.card);
    card.view->setAlpha(1);
    card.view->setHidden(false);
    // Clearing the transforms undoes the picture's 0.94 press scale and the marks' 1.3 verdict
    // scale.
    card.picture->setTransform(Transform());
    m_card1.mark->setTransform(Transform());
    m_card2.mark->setTransform(Transform());
    card.picture->setFrame(l.picture);
    card.picture->setImage(Image());
    card.picture->setAlpha(0);
    card.name->setText(QString());
    card.name->setFrame(l.name);
    card.name->setAlpha(1);
    card.details->setText(QString());
    card.details->setFrame(l.details);
    card.badge->setHidden(true);
    // Invalidates any picture download still on its way for the previous candidate.
    ++card.filling;
    card.profButton->setFrame(l.profButton);
    card.dislikeButton->setFrame(l.dislikeButton);
    card.likeButton->setFrame(l.likeButton);
    // Input is re-enabled in case anything turned these buttons off while the card was being
    // decided.
    for (const Ref<Button> &b : { card.likeButton, card.dislikeButton, card.profButton })
        b->setUserInteractionEnabled(true);
}

// A reset that finds no entry only sets the flag. The following reset clears the result and emits
// ranOut, so the cards run out only after the last filled card is decided. With three entries,
// card 1 finds no entry 3 and sets the flag. Deciding card 2's entry 2 then emits ranOut.
void CandidateCards::resetPicView(Card &card, int entry, bool available)
{
    resetCard(card);
    if (m_shouldGetMoreMatches) {
        m_member.searchMatchesArray.clear();
        m_shouldGetMoreMatches = false;
        ranOut();
    } else if (available) {
        fillCard(card, m_member.searchMatchesArray.at(entry), true);
    } else {
        m_shouldGetMoreMatches = true;
    }
    // The refilled card goes behind the other one, and the background goes behind both.
    m_heartView->sendSubviewToBack(card.view.get());
    m_heartView->sendSubviewToBack(m_heartBack2.get());
}

void CandidateCards::resetPic1View()
{
    // Card 1 goes to the back, so card 2 becomes the one in front.
    m_activeView = 2;
    const int count = int(m_member.searchMatchesArray.size());
    resetPicView(m_card1, m_matchCounter, m_matchCounter <= count - 1 && m_matchCounter >= 0);
    advanced();
}

void CandidateCards::resetPic2View()
{
    m_activeView = 1;
    const int count = int(m_member.searchMatchesArray.size());
    // Card 2 takes the entry after the counter; the check is the same as counter + 1 ≤ count − 1.
    resetPicView(m_card2, m_matchCounter + 1, m_matchCounter < count - 1 && m_matchCounter + 1 >= 0);
    advanced();
}

// On the first result, the view is built and card 2, showing entry 0, is in front. Later results
// restart from entry 0 through the two reset methods.
void CandidateCards::showSearchResults()
{
    m_matchCounter = 1;
    const QList<VSUser> &list = m_member.searchMatchesArray;
    if (!m_heartView) {
        buildHeartView();
        // Card 1 gets entry 1, card 2 entry 0 in front.
        if (list.size() > 1)
            fillCard(m_card1, list.at(1), false);
        else
            m_shouldGetMoreMatches = true;
        m_activeView = 2;
        // The result must hold at least one entry here. The searching screen is dismissed 0.8 s
        // after card 2's picture appears, and the counter is set back to 1 at that point.
        fillCard(m_card2, list.at(0), false, [this] {
            m_loop.afterNamed(QStringLiteral("hideLoadingView"), 0.8, [this] {
                resultShown();
                m_matchCounter = 1;
            });
        });
        m_heartView->setAlpha(1);
        m_screen.root->bringSubviewToFront(m_heartView.get());
        // The menu is raised again so it stays above the freshly raised matching view.
        if (m_mainMenu)
            m_screen.root->bringSubviewToFront(m_mainMenu.get());
        return;
    }
    // With the counter at 0, card 1 gets entry 0 and card 2 gets entry 1. Because card 2 is reset
    // last and sent to the back, card 1 ends up in front. An empty result sets the flag in the
    // first reset and emits ranOut in the second.
    m_matchCounter = 0;
    m_heartView->setAlpha(1);
    resetPic1View();
    resetPic2View();
    // Unlike the first result, this one does not wait for a picture; it uses a fixed 1.3 s delay.
    m_loop.afterNamed(QStringLiteral("hideLoadingView"), 1.3, [this] { resultShown(); });
}

// --- the drag gesture ---------------------------------------------------------------------------------

void CandidateCards::touchesBegan(Card &card, const Touch &touch)
{
    // Dragging works only in the match view mode.
    if (m_navigator.viewMode() != ViewMode::Match)
        return;
    m_hasDragged = false;
    m_startLocation = touch.location(*card.picture);
}

void CandidateCards::touchesMoved(Card &card, const Touch &touch)
{
    if (m_navigator.viewMode() != ViewMode::Match)
        return;
    // A move whose position equals the previous one in root coordinates is ignored and does not
    // count as a drag.
    if (touch.locationInRoot() == touch.previousLocationInRoot())
        return; // the finger is where it was (a lift reports its place as a move first)
    m_hasDragged = true;
    // The press spring starts once per drag; touchesEnded clears the flag.
    if (!m_hasAnimatedPPic) {
        m_hasAnimatedPPic = true;
        profilePicPressAnimation(card.picture);
    }
    const QPointF p = touch.previousLocation(*card.view);
    // The direction is judged from the start point and picks the mark: an X for left, a check for
    // right.
    const bool left = p.x() < m_startLocation.x();
    card.mark->setImage(
        m_screen.kit.image(left ? QStringLiteral("bigX.png") : QStringLiteral("bigCheck.png")));
    const QPointF cardCentre = card.view->center();
    // Frame animations such as the release glide are stopped so they do not pull against the
    // finger.
    m_screen.kit.animator().removeAnimations(*card.picture, AnimProperty::Frame);
    // If the touch started at x 100 and the finger is now at 160, the picture's centre moves 60
    // points right of the card's centre. Its height stays at rest.
    card.picture->setCenter(
        QPointF(cardCentre.x() + p.x() - m_startLocation.x(), layout().picture.center().y()));
}

void CandidateCards::touchesEnded(Card &card, const Touch &)
{
    // Outside the match view mode, any lift toggles the profile instead.
    if (m_navigator.viewMode() != ViewMode::Match) {
        m_profile->toggle(card);
        return;
    }
    m_hasAnimatedPPic = false;
    const double W = m_screen.screen.screenWidth;
    const double x = card.picture->center().x();
    Animator &animator = m_screen.kit.animator();
    auto springMark = [&] {
        animator.spring(card.mark, AnimProperty::Scale, { 1.3, 1.3, 0, 0 }, 30, 50, kVerdictKey);
    };
    // The picture's centre decides the outcome. On a 375-point screen, below 93.75 is a dislike
    // and above 281.25 is a like. Between those, a drag springs back and a tap toggles the
    // profile.
    if (x < 0.25 * W) {
        const Ref<ImageView> picture = card.picture;
        const Ref<View> view = card.view;
        // A dislike slides the picture off to the left and also fades the card. A like only slides
        // the picture off to the right.
        animator.animate(0.2, [&](AnimationChanges &c) { c.setX(picture, -W); });
        animator.animate(
            0.2, [&](AnimationChanges &c) { c.setAlpha(view, 0); }, {}, Curve::EaseInOut, 0.65);
        disliked(card.dislikeButton);
        springMark();
    } else if (x > 0.75 * W) {
        const Ref<ImageView> picture = card.picture;
        animator.animate(0.2, [&](AnimationChanges &c) { c.setX(picture, W); });
        liked(card.likeButton);
        springMark();
    } else if (m_hasDragged) {
        // The picture was dragged but not far enough, so it springs back to its rest place.
        profilePicReleaseAnimation(card.picture);
    } else {
        m_profile->toggle(card);
    }
    m_hasDragged = false;
}

void CandidateCards::profilePicPressAnimation(const Ref<View> &picture)
{
    // Shrinks the picture to 94 % while it is being dragged.
    m_screen.kit.animator().spring(picture, AnimProperty::Scale, { 0.94, 0.94, 0, 0 }, 15, 60, kPicScaleKey);
}

void CandidateCards::profilePicReleaseAnimation(const Ref<View> &picture)
{
    const ScreenState &s = m_screen.screen;
    const QRectF rest = layout().picture;
    Animator &animator = m_screen.kit.animator();
    animator.spring(picture, AnimProperty::Scale, { 1.0, 1.0, 0, 0 }, 15, 60, kPicScaleKey);
    // The horizontal centre is half the screen width, which is the card's centre because the card
    // spans the full width from x 0.
    animator.animate(0.25,
        [&](AnimationChanges &c) { c.setCenter(picture, QPointF(s.screenWidth / 2, rest.center().y())); });
}

void CandidateCards::playVerdict(int n, bool like)
{
    Animator &animator = m_screen.kit.animator();
    const Image mark = m_screen.kit.image(like ? QStringLiteral("bigCheck.png") : QStringLiteral("bigX.png"));
    // Both marks become visible and show the verdict's image, but only card n's mark springs. A
    // like uses a stiffer spring, 30 against 20.
    for (int k : { 1, 2 }) {
        cardOf(k).mark->setAlpha(1);
        cardOf(k).mark->setImage(mark);
    }
    const Card &card = cardOf(n);
    animator.spring(card.mark, AnimProperty::Scale, { 1.3, 1.3, 0, 0 }, like ? 30 : 20, 100, kVerdictKey);
    const Ref<View> picture = card.picture;
    const Ref<View> view = card.view;
    animator.animate(0.2, [&](AnimationChanges &c) { c.setAlpha(picture, 0); });
    animator.animate(
        0.2, [&](AnimationChanges &c) { c.setAlpha(view, 0); }, {}, Curve::EaseInOut, 0.65);
    // resetPic1View reads the counter, so the +2 step must land first, 0.01 s earlier. Card 2
    // needs no counter step, because its entry is counter + 1.
    if (n == 1) {
        m_loop.after(0.85, [this] { setMCounter(); });
        m_loop.after(0.86, [this] { resetPic1View(); });
    } else {
        m_loop.after(0.86, [this] { resetPic2View(); });
    }
}

// Closes the full profile on the card's current instance, looked up by number.
void CandidateCards::closeProfile(int number)
{
    m_profile->close(cardOf(number));
}

} // namespace vk
