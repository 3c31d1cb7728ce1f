// The side menu.
#include "app/shell/SideMenu.h"

#include "app/model/ScreenState.h"
#include "app/shell/Fonts.h"
#include "app/shell/MainViews.h"
#include "app/shell/Palette.h"
#include "app/shell/SiteBrowser.h"
#include "app/shell/SitePages.h"
#include "app/shell/Toolkit.h"
#include "platform/animation/Animator.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LongPressGestureRecognizer.h"
#include "platform/ui/ScrollView.h"

namespace vk {

namespace {
// Width of the content strip that stays visible at the right edge while the menu is open, and of
// the close button laid over it. On a 375-wide screen both start at x 330.
constexpr double kStrip = 45;
// The site pages in the menu, in its order, where each sits on a tall screen.
struct PageRow
{
    SitePage page;
    // Top edge on a screen at least 600 high; on smaller screens, rows that move add 66.
    double y;
    // Set on the rows after the shop, so they make room for it when it is shown.
    bool movesOnSmallScreens = false;
    // Shown only when the screen is under 600 high.
    bool smallScreenOnly = false;
};
constexpr PageRow pageRows[] = {
    { SitePage::Profile, 20 },
    { SitePage::EditProfile, 66 },
    { SitePage::Messages, 112 },
    { SitePage::Friends, 158 },
    { SitePage::Vehicles, 204 },
    { SitePage::DressShop, 270, false, true },
    { SitePage::Bus, 299, true },
    { SitePage::Gathering, 345, true },
    { SitePage::Tickets, 391, true },
    { SitePage::Members, 437, true },
    { SitePage::Faq, 483, true },
};
} // namespace

bool SideMenu::isOpen() const
{
    // Open means the content scroll has been slid away from x 0. With no content scroll, the menu
    // counts as closed.
    return m_mainViews.mainScroll && m_mainViews.mainScroll->frame().x() != 0;
}

void SideMenu::buildSideMenu()
{
    const ScreenState &s = m_screen.screen;
    Toolkit &kit = m_screen.kit;
    const double W = s.screenWidth;
    const double H = s.screenHeight;

    // Any earlier menu is dropped first, so rebuilding never stacks two menus in the root view.
    removeSideMenu();
    m_sideMenuView = View::create(QRectF(0, 0, W, H));
    m_sideMenuView->setName(QStringLiteral("sideMenuView"));
    m_sideMenuView->setBackgroundColor(Qt::white);
    m_sideMenuView->setBackgroundPattern(QStringLiteral("mainback.png"));
    m_screen.root->addSubview(m_sideMenuView);

    // Starts 70 below the top, leaving room for the top bar that openMenu adds to the menu view.
    m_sideMenuScroll = ScrollView::create(QRectF(0, 70, W, H - 70));
    m_sideMenuScroll->setName(QStringLiteral("sideMenuScroll"));
    m_sideMenuView->addSubview(m_sideMenuScroll);

    auto header = [&](double y, const QString &title) {
        // 20 high: the text sits in the gap above the first entry instead of on its top edge.
        auto label = Label::create(QRectF(0, y, 200, 20), title);
        label->setFont(fonts::ubuntuLight(12));
        label->setTextColor(palette::captionGrey());
        m_sideMenuScroll->addSubview(label);
    };
    auto entry = [&](double y, const QString &title, std::function<void(Control &)> action) {
        // Entries are 45 high and their rows sit 46 apart, leaving 1 point between them.
        auto button = Button::create(QRectF(0, y, W, 45));
        button->setName(QStringLiteral("sideMenuEntry"));
        button->setBackgroundImage(kit.image(QStringLiteral("sidemenubuttonback.png")));
        button->setTitle(title);
        button->setTitleColor(palette::darkGrey());
        button->setTitleFont(fonts::ubuntuLight(16));
        button->setContentHorizontalAlignment(HorizontalAlignment::Left);
        button->setTitleEdgeInsets({ 0, 10, 0, 0 });
        button->addTarget(ControlEvent::TouchUpInside, std::move(action));
        m_sideMenuScroll->addSubview(button);
        return button;
    };

    // The site pages in two groups; on a small screen the shop joins the web group and moves it down.
    const bool small = H < 600;
    const double d = small ? 66 : 0;
    // On a 568-high screen d is 66: the shop shows at 270, Bus moves from 299 to 365 and Faq from
    // 483 to 549. On a 667-high screen the shop is skipped and every row keeps its y.
    for (const PageRow &row : pageRows) {
        if (row.smallScreenOnly && !small)
            continue;
        auto button = entry(row.y + (row.movesOnSmallScreens ? d : 0),
            QStringLiteral("  ") + SitePages::title(row.page), [this, page = row.page](Control &) {
                m_browser.showSitePage(page);
                showHideSideMenu();
            });
        if (row.page == SitePage::Profile)
            addTestModeGesture(button);
    }
    entry(d + 574, QStringLiteral("  Din verveoversikt"), [this](Control &) { recruitHistoryChosen(); });
    entry(d + 620, QStringLiteral("  Deaktiver VakoMatch-profil"),
        [this](Control &b) { deactivationChosen(b); });
    entry(d + 666, QStringLiteral("  Logg ut"), [this](Control &b) { signOutChosen(b); });
    header(0, QStringLiteral("   Vakonett profil"));
    header(d + 274, QStringLiteral("   Vakonett web"));
    header(d + 548, QStringLiteral("   Vakonett App"));
    // Content height is the last entry's top plus 70: 736 on a tall screen, 802 on a small one.
    m_sideMenuScroll->setContentSize(QSizeF(W, d + 666 + 70));
}

void SideMenu::addTestModeGesture(const Ref<Button> &button)
{
    // A five-second press on the profile entry asks for the test mode's code.
    button->addGestureRecognizer(LongPressGestureRecognizer::create(5.0, [this](GestureRecognizer &r) {
        // Only the Began state asks, so later states of the same press do not ask again.
        if (r.state() == GestureRecognizer::State::Began)
            testModeAsked();
    }));
}

void SideMenu::removeSideMenu()
{
    // Works before any build: with no menu view, it only resets the empty references.
    if (m_sideMenuView)
        m_sideMenuView->removeFromSuperview();
    m_sideMenuView.reset();
    m_sideMenuScroll.reset();
}

void SideMenu::showHideSideMenu()
{
    if (!m_mainViews.mainScroll)
        return;
    if (m_mainViews.mainScroll->frame().x() == 0)
        openMenu();
    else
        closeMenu();
}

void SideMenu::openMenu()
{
    const ScreenState &s = m_screen.screen;
    Toolkit &kit = m_screen.kit;
    const MainViews &main = m_mainViews;
    const double W = s.screenWidth;
    // Refreshes the happening address from the server each time the menu opens.
    m_browser.getCurrHappening();

    // Once the menu has been built, a top bar with the logo is added to it on opening.
    if (m_sideMenuView) {
        auto bar = kit.generateTopBar(QString());
        bar->addSubview(kit.centredHalfSizeImage(QStringLiteral("vakonett_logo.png"), 25));
        m_sideMenuView->addSubview(bar);
    }

    // Clipping is turned off so the shadow cast to the left of the slid content can show.
    // resetMainScroll turns clipping back on after closing.
    m_mainViews.mainScroll->setClipsToBounds(false);
    if (m_bigSideMenuButton)
        m_bigSideMenuButton->removeFromSuperview();
    // A full-height button over the visible strip. Its TouchDown closes the menu, so touching the
    // strip returns to the content.
    m_bigSideMenuButton = Button::create(QRectF(W - kStrip, 0, kStrip, s.screenHeight));
    m_bigSideMenuButton->setName(QStringLiteral("bigSideMenuButton"));
    m_bigSideMenuButton->setAccessibilityLabel(QStringLiteral("Lukk meny"));
    m_bigSideMenuButton->setCancel(true);
    m_bigSideMenuButton->addTarget(ControlEvent::TouchDown, [this](Control &) { showHideSideMenu(); });
    m_screen.root->addSubview(m_bigSideMenuButton);

    kit.animator().animate(
        0.3,
        [&](AnimationChanges &c) {
            // The web navigation buttons fade out while the content and the main menu view slide
            // right to W minus 45.
            for (const auto &button : m_browser.navButtons())
                c.setAlpha(button, 0);
            c.setX(m_mainViews.mainScroll, W - kStrip);
            if (main.mainView)
                c.setShadowOpacity(main.mainView, 0.75);
            if (main.mainMenuView)
                c.setX(main.mainMenuView, W - kStrip);
        },
        {}, Curve::EaseInOut);
    // The shadow's colour, offset and blur are set after the animation is scheduled; only its
    // opacity is animated.
    if (main.mainView)
        main.mainView->setShadow({ Qt::black, 0.75, QPointF(-8, 0), 12 });
}

void SideMenu::closeMenu()
{
    Toolkit &kit = m_screen.kit;
    const MainViews &main = m_mainViews;
    SiteBrowser &browser = m_browser;
    kit.animator().animate(
        0.3,
        [&](AnimationChanges &c) {
            c.setAlpha(browser.webNavButton(), 1);
            // The three page controls come back only if they were lifted. Collapsed ones stay at
            // alpha 0 behind the nav button.
            if (browser.isNavExpanded()) {
                c.setAlpha(browser.reloadButton(), 1);
                c.setAlpha(browser.forwardButton(), 1);
                c.setAlpha(browser.backwardsButton(), 1);
            }
            c.setX(m_mainViews.mainScroll, 0);
            if (main.mainMenuView)
                c.setX(main.mainMenuView, 0);
            if (main.mainView)
                c.setShadowOpacity(main.mainView, 0);
        },
        [this](bool) { resetMainScroll(); }, Curve::EaseInOut);
    // The close strip is removed at once rather than after the slide, so it takes no further
    // touches while the menu closes.
    if (m_bigSideMenuButton)
        m_bigSideMenuButton->removeFromSuperview();
    m_bigSideMenuButton.reset();
}

void SideMenu::resetMainScroll()
{
    // Each step checks for its view, so a completion arriving after the main views are gone does
    // nothing.
    if (m_mainViews.mainScroll)
        m_mainViews.mainScroll->setClipsToBounds(true);
    if (const auto &mainView = m_mainViews.mainView)
        mainView->setShadowOpacity(0);
}

} // namespace vk
