// The "Mine Matcher" screen.
#include "app/chat/MyMatchesScreen.h"

#include "app/model/MemberLists.h"
#include "app/model/ScreenState.h"
#include "app/profile/OwnProfile.h"
#include "app/shell/Fonts.h"
#include "app/shell/Navigator.h"
#include "app/shell/Palette.h"
#include "app/shell/Toolkit.h"
#include "platform/animation/Animator.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LongPressGestureRecognizer.h"
#include "platform/ui/ScrollView.h"

#include <QLoggingCategory>

// The category is defined in MatchList.cpp.
Q_DECLARE_LOGGING_CATEGORY(lcMatchList)

namespace vk {

namespace {
// The scroll view starts below the 70-point top bar. Cells are placed 90 points apart across and
// 110 down, and the content height grows by 130 for each full row.
constexpr double kTopBar = 70;
constexpr double kColumnStep = 90;
constexpr double kRowStep = 110;
constexpr double kRowHeightStep = 130;
const QString kClearName = QStringLiteral("clearMyMatchesView");
const QString kBadgeKey = QStringLiteral("badgePop");
} // namespace

MyMatchesScreen::Columns MyMatchesScreen::columnsFor(double W, double H)
{
    // Examples: H 568 gives margin 30 and 3 columns; H 667 gives 13 and 4; H 750 gives 30 and 4.
    const double margin = H >= 600 && H < 700 ? 13 : 30;
    if (H < 600)
        return { margin, 3 };
    if (H < 800)
        return { margin, 4 };
    // Taller screens: as many columns as the width holds with the margin kept on both sides.
    return { margin, std::max(1, int((W - 2 * margin + (kColumnStep - 60)) / kColumnStep)) };
}

Ref<Button> MyMatchesScreen::cell(const QString &matchID) const
{
    // This is a linear search over the cells of the current grid. It returns an empty Ref when the
    // screen isn't built or the match has no cell.
    for (const Cell &c : m_cells) {
        if (c.matchID == matchID)
            return c.button;
    }
    return {};
}

void MyMatchesScreen::gotoMyMatches()
{
    // The screen counts as open only when it is fully opaque and attached. Otherwise it is rebuilt
    // from scratch.
    if (m_myMatchesView && m_myMatchesView->alpha() == 1 && m_myMatchesView->superview()) {
        qCInfo(lcMatchList) << "the match list is open already";
        return;
    }
    // A clear still pending from a recent close would act on m_myMatchesView, which is the screen
    // about to be built, so it is cancelled first.
    m_loop.cancelNamed(kClearName);
    buildScreen();
    const ScreenState &s = m_screen.screen;
    // The screen is built at y = screen height and slides up to 0.
    m_screen.kit.animator().animate(0.3, [&](AnimationChanges &c) { c.setY(m_myMatchesView, 0); });
    if (!m_member.myMatches.isEmpty()) {
        populateMatches();
        return;
    }
    auto empty = Label::create(
        QRectF(0, s.screenHeight / 2 - 20, s.screenWidth, 40), QStringLiteral("Du har ingen matcher ennå"));
    empty->setName(QStringLiteral("noMatchesLabel"));
    empty->setFont(fonts::latoRegular(14));
    empty->setTextColor(Qt::darkGray);
    empty->setAlignment(TextAlignment::Center);
    m_myMatchesView->addSubview(empty);
}

void MyMatchesScreen::buildScreen()
{
    const ScreenState &s = m_screen.screen;
    const double W = s.screenWidth;
    const double H = s.screenHeight;
    Toolkit &kit = m_screen.kit;
    if (m_myMatchesView)
        m_myMatchesView->removeFromSuperview();
    // The old screen is removed and the new one starts one screen height down. The cell records
    // are reset because the grid has to be filled again.
    m_myMatchesView = View::create(QRectF(0, H, W, H));
    m_myMatchesView->setName(QStringLiteral("myMatchesView"));
    m_myMatchesView->setBackgroundPattern(QStringLiteral("mainback.png"));

    auto bar = kit.generateTopBar(QStringLiteral("Mine Matcher"));
    const QSizeF closeSize = kit.halfSize(QStringLiteral("closebutton.png"));
    auto close
        = kit.halfSizeImageButton(QStringLiteral("closebutton.png"), QPointF(W - closeSize.width() + 10, 5));
    close->setName(QStringLiteral("closeMyMatchesButton"));
    close->setAccessibilityLabel(QStringLiteral("Lukk"));
    close->setCancel(true);
    close->addTarget(ControlEvent::TouchDown, [&kit](Control &b) { kit.buttonReleaseAnim(b.ref()); });
    close->addTarget(ControlEvent::TouchUpInside, [this](Control &) { closeMyMatchesView(); });
    bar->addSubview(close);
    m_myMatchesView->addSubview(bar);

    m_matchesView = ScrollView::create(QRectF(0, kTopBar, W, H - kTopBar));
    m_matchesView->setName(QStringLiteral("matchesView"));
    m_matchesView->setBackgroundColor(Qt::white);
    m_myMatchesView->addSubview(m_matchesView);
    m_cells.clear();
    m_screen.root->addSubview(m_myMatchesView);
}

void MyMatchesScreen::populateMatches()
{
    if (!m_matchesView)
        return;
    const MemberLists &s = m_member;
    const ScreenState &screen = m_screen.screen;
    // The subview list is copied first, since each removal changes the scroll view's own list.
    for (const Ref<View> &v : std::vector<Ref<View>>(m_matchesView->subviews()))
        v->removeFromSuperview();
    m_cells.clear();
    if (s.myMatches.isEmpty())
        return;
    const Columns columns = columnsFor(screen.screenWidth, screen.screenHeight);
    double contentHeight = 0;
    int column = 0;
    int row = 0;
    bool unread = false;
    for (int i = 0; i < s.myMatches.size(); ++i) {
        // Example with 4 per row: matches 0–3 sit at y 15 with x at margin + 0, 90, 180 and 270;
        // match 4 starts row 1 at y 125.
        const QRectF frame(columns.margin + kColumnStep * column, 15 + kRowStep * row, 60, 90);
        m_matchesView->addSubview(makeCell(i, frame));
        unread = unread || s.myMatches.at(i).newMessages > 0;
        // The content height grows by kRowHeightStep only when a row fills up.
        if (++column == columns.perRow) {
            column = 0;
            ++row;
            contentHeight += kRowHeightStep;
        }
    }
    m_matchesView->setContentSize(QSizeF(screen.screenWidth, contentHeight));
    // showsUnread fires once per rebuild when any match has unread messages; MatchList forwards it
    // as unreadFound.
    if (unread)
        showsUnread();
}

Ref<Button> MyMatchesScreen::makeCell(int index, const QRectF &frame)
{
    const MyMatch &match = m_member.myMatches.at(index);
    Toolkit &kit = m_screen.kit;
    auto cell = Button::create(frame);
    cell->setName(QStringLiteral("matchCell"));
    // The tag carries the index at build time; the actions below look the match up by id instead.
    cell->setTag(index);

    auto ring = ImageView::create(kit.image(QStringLiteral("profilepiccircle.png")), QRectF(0, 0, 80, 80));
    ring->setName(QStringLiteral("matchCellRing"));
    cell->addSubview(ring);
    auto picture = ImageView::create(Image(), QRectF(5, 5, 70, 70));
    picture->setName(QStringLiteral("matchCellPicture"));
    picture->setBackgroundColor(Qt::white);
    picture->setContentMode(ContentMode::AspectFill);
    picture->setClipsToBounds(true);
    picture->setCornerRadius(35);
    picture->setAlpha(0);
    ring->addSubview(picture);
    // Grid use: a failed load leaves the picture at alpha 0, so only the ring shows.
    m_pictures.load(picture, match.profilePic, MatchPicture::Use::Grid);

    auto badge = ImageView::create(kit.image(QStringLiteral("badgeback.png")), QRectF(60, -3, 20, 20));
    badge->setName(QStringLiteral("matchBadge"));
    badge->setAccessibilityLabel(match.newMessages == 1 ? QStringLiteral("1 ulest melding")
            : match.newMessages > 1 ? QStringLiteral("%1 uleste meldinger").arg(match.newMessages)
                                    : QStringLiteral("Uleste meldinger"));
    // kBadgeTag is how popBadge and hideBadge find this badge within a cell through viewWithTag.
    badge->setTag(kBadgeTag);
    // The badge is shown only for a positive count; the generic "Uleste meldinger" label belongs
    // to a hidden badge.
    badge->setHidden(match.newMessages <= 0);
    ring->addSubview(badge);

    auto name = Label::create(QRectF(0, 78, 80, 20), match.displayName);
    name->setName(QStringLiteral("matchCellName"));
    name->setFont(fonts::ubuntuLight(11));
    name->setTextColor(palette::darkGrey());
    name->setAlignment(TextAlignment::Center);
    cell->addSubview(name);

    // The cell acts on its match, found again by id: the list may be replaced while the screen is up.
    const QString id = match.matchID;
    cell->addTarget(ControlEvent::TouchUpInside, [this, id](Control &) { matchChosen(id); });
    cell->addGestureRecognizer(LongPressGestureRecognizer::create(1.0, [this, id](GestureRecognizer &g) {
        // Only the Began state acts, so one press held for a second asks once.
        if (g.state() != GestureRecognizer::State::Began)
            return;
        const QList<MyMatch> &list = m_member.myMatches;
        const auto it
            = std::find_if(list.cbegin(), list.cend(), [&](const MyMatch &m) { return m.matchID == id; });
        // The index is taken from the list as it stands at the moment of the press; a match no
        // longer in the list asks nothing.
        if (it != list.cend())
            deleteAsked(id, int(it - list.cbegin()));
    }));
    m_cells.append({ id, cell });
    return cell;
}

void MyMatchesScreen::popBadge(const QString &matchID)
{
    const Ref<Button> button = cell(matchID);
    const Ref<View> badge = button ? button->viewWithTag(kBadgeTag) : Ref<View>();
    // With no cell or badge, for example when the screen isn't built, nothing happens.
    if (!badge)
        return;
    badge->setHidden(false);
    // The badge is unhidden at 0.8 scale and sprung back to 1.0 under the kBadgeKey animation key.
    badge->setScale(0.8);
    m_screen.kit.animator().spring(badge, AnimProperty::Scale, { 1.0, 1.0, 0, 0 }, 30, 10, kBadgeKey);
}

void MyMatchesScreen::hideBadge(const QString &matchID)
{
    const Ref<Button> button = cell(matchID);
    if (const Ref<View> badge = button ? button->viewWithTag(kBadgeTag) : Ref<View>())
        badge->setHidden(true);
}

void MyMatchesScreen::closeMyMatchesView()
{
    const ScreenState &s = m_screen.screen;
    // The section shown afterwards depends on whether the own profile's view exists: Profile if
    // so, otherwise Matches in Match view mode.
    if (m_ownProfile && m_ownProfile->profileView()) {
        m_navigator.setSection(Section::Profile);
    } else {
        m_navigator.setSection(Section::Matches);
        m_navigator.setViewMode(ViewMode::Match);
    }
    if (m_myMatchesView)
        m_screen.kit.animator().animate(
            0.3, [&](AnimationChanges &c) { c.setY(m_myMatchesView, s.screenHeight); });
    // The clear runs at 0.31 s, just after the 0.3 s slide, so the view is removed only once it is
    // off screen.
    m_loop.afterNamed(kClearName, 0.31, [this] { clearMyMatchesView(); });
}

void MyMatchesScreen::slideAside()
{
    if (m_myMatchesView)
        m_screen.kit.animator().animate(
            0.3, [&](AnimationChanges &c) { c.setX(m_myMatchesView, -m_screen.screen.screenWidth); });
}

void MyMatchesScreen::slideBack()
{
    if (m_myMatchesView)
        m_screen.kit.animator().animate(0.3, [&](AnimationChanges &c) { c.setX(m_myMatchesView, 0); });
}

void MyMatchesScreen::clearMyMatchesView()
{
    // When nothing is built this does nothing; gotoMyMatches cancels it when the screen reopens
    // within the delay.
    if (!m_myMatchesView)
        return;
    m_myMatchesView->setAlpha(0);
    m_myMatchesView->removeFromSuperview();
    m_myMatchesView.reset();
    // With the scroll view reset, populateMatches returns early until gotoMyMatches builds the
    // screen again.
    m_matchesView.reset();
    m_cells.clear();
}

} // namespace vk
