// The main screen, built step by step.
#include "app/shell/MainScreen.h"

#include "app/model/ScreenState.h"
#include "app/model/Session.h"
#include "app/shell/Fonts.h"
#include "app/shell/Palette.h"
#include "app/shell/SideMenu.h"
#include "app/shell/SiteBrowser.h"
#include "app/shell/Toolkit.h"
#include "platform/animation/Animator.h"
#include "platform/core/RunLoop.h"
#include "platform/storage/Preferences.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"

namespace vk {

namespace {
// The page is made this much shorter than the screen, and the tab bar background slides up to stop
// at the screen height minus this value.
constexpr double kTabBarHeight = 57;
} // namespace

void MainScreen::buildContentArea()
{
    const ScreenState &s = m_screen.screen;
    // Starts at x = screenWidth, just off the right edge, and 40 short of the full height.
    m_views.mainScroll = ScrollView::create(QRectF(s.screenWidth, 0, s.screenWidth, s.screenHeight - 40));
    m_views.mainScroll->setName(QStringLiteral("mainScroll"));
    m_views.mainScroll->setBackgroundColor(Qt::transparent);
    m_views.mainScroll->setScrollEnabled(false);
    // The content is ten screens wide with scrolling switched off, so pages move only when code
    // sets the content offset, as gotoHome does.
    m_views.mainScroll->setContentSize(QSizeF(10 * s.screenWidth, s.screenHeight));
    m_screen.root->addSubview(m_views.mainScroll);
}

// The order matters: the page must exist before web views are created in it and before it is
// placed; the tab bar background must exist before buildTabBar adds its buttons; tabs must exist
// before one is selected and a section reopened.
void MainScreen::setUpMainView()
{
    checkAgreementAndDevice();
    m_sideMenu.buildSideMenu();
    buildMainView();
    startLoadingSites();
    slideInTabBarBackground();
    placeInContentArea();
    buildTabBar();
    m_navigator.selectTab(Tab::Home);
    resumeSections();
}

void MainScreen::checkAgreementAndDevice()
{
    settingUp();
    m_browser.getCurrHappening();
}

void MainScreen::buildMainView()
{
    const ScreenState &s = m_screen.screen;
    // A rebuild first detaches the old page, so repeated setups do not leave two pages in place.
    if (m_views.mainView)
        m_views.mainView->removeFromSuperview();
    m_views.mainView = View::create(QRectF(0, 0, s.screenWidth, s.screenHeight - kTabBarHeight));
    m_views.mainView->setName(QStringLiteral("mainView"));
    m_views.mainView->setBackgroundPattern(QStringLiteral("mainback.png"));
    buildTopBar();
}

void MainScreen::startLoadingSites()
{
    m_browser.createWebViews(m_views.mainView);
    // Loading of the home site is delayed by 0.4 seconds, the same length as the tab bar's slide.
    m_runLoop.afterNamed(QStringLiteral("loadVakonett"), 0.4, [this] { m_browser.loadVakonett(); });
}

void MainScreen::slideInTabBarBackground()
{
    Toolkit &kit = m_screen.kit;
    const double W = m_screen.screen.screenWidth;
    const double H = m_screen.screen.screenHeight;
    if (m_views.mainMenuView)
        m_views.mainMenuView->removeFromSuperview();
    // A plain fill a shade darker than the title bars: the tab labels are small, and white on the title
    // bars' blue would not read at their size.
    m_views.mainMenuView = ImageView::create({}, QRectF(0, H, W, kTabBarHeight));
    m_views.mainMenuView->setBackgroundColor(palette::buttonBlue());
    m_views.mainMenuView->setName(QStringLiteral("mainMenuView"));
    // Enabled so that the tab buttons added to it later receive touches.
    m_views.mainMenuView->setUserInteractionEnabled(true);
    m_screen.root->addSubview(m_views.mainMenuView);
    kit.animator().animate(
        0.4, [&](AnimationChanges &c) { c.setY(m_views.mainMenuView, H - kTabBarHeight); });
}

void MainScreen::placeInContentArea()
{
    m_views.mainScroll->addSubview(m_views.mainView);
    // Raises the content area above the tab bar background, which was added after it.
    m_screen.root->bringSubviewToFront(m_views.mainScroll.get());
}

void MainScreen::resumeSections()
{
    m_browser.addWebNavControls();
    m_browser.removeMobWeb();
    reopenLastSection();
}

void MainScreen::buildTopBar()
{
    const ScreenState &s = m_screen.screen;
    Toolkit &kit = m_screen.kit;
    const double W = s.screenWidth;
    auto bar = kit.generateTopBar(QString());
    bar->setName(QStringLiteral("mainTopBar"));
    bar->addSubview(kit.centredHalfSizeImage(QStringLiteral("vakonett_logo.png"), 25));

    m_isTestLabel
        = Label::create(QRectF(13, 18, 60, 12), m_session.testMode ? QStringLiteral("TEST") : QString());
    m_isTestLabel->setName(QStringLiteral("isTestLabel"));
    m_isTestLabel->setFont(fonts::helveticaLight(8));
    m_isTestLabel->setTextColor(QColor(0xaa, 0xaa, 0xaa));
    bar->addSubview(m_isTestLabel);

    m_sideMenuButton = kit.halfSizeImageButton(QStringLiteral("sidemenubutton.png"), QPointF(-10, 5));
    m_sideMenuButton->setName(QStringLiteral("sideMenuButton"));
    m_sideMenuButton->setAccessibilityLabel(QStringLiteral("Meny"));
    m_sideMenuButton->addTarget(
        ControlEvent::TouchUpInside, [this](Control &) { m_sideMenu.showHideSideMenu(); });
    bar->addSubview(m_sideMenuButton);

    m_views.vakoProfileButton
        = kit.halfSizeImageButton(QStringLiteral("vakonett_profileimage.png"), QPointF(W - 50, 17));
    m_views.vakoProfileButton->setName(QStringLiteral("vakoProfileButton"));
    m_views.vakoProfileButton->setAccessibilityLabel(QStringLiteral("Profil"));
    // Half alpha marks the home page; gotoHome sets this same value again.
    m_views.vakoProfileButton->setAlpha(0.5);
    m_views.vakoProfileButton->addTarget(
        ControlEvent::TouchUpInside, [this](Control &) { m_browser.gotoVakoProfile(); });
    bar->addSubview(m_views.vakoProfileButton);
    m_views.mainView->addSubview(bar);
}

void MainScreen::buildTabBar()
{
    const ScreenState &s = m_screen.screen;
    Toolkit &kit = m_screen.kit;
    // This local Tab hides the Tab enum inside this function; field points at the member that
    // keeps the built button.
    struct Tab
    {
        Ref<Button> *field;
        const char *name;
        const char *stem;
        const char *label;
        std::function<void()> action;
    };
    std::vector<Tab> tabs = {
        { &m_homeButton, "homeButton", "homeImage", "forsiden", [this] { gotoHome(); } },
        { &m_heartButton, "heartButton", "heartImage", "vakomatch", [this] { vakoMatchChosen(); } },
        { &m_profileButton, "profileButton", "vakoserviceImage", "vakoservice",
            [this] { m_browser.showVSWebView(); } },
        { &m_eventButton, "eventButton", "vakodressImage", "vakodress",
            [this] { m_browser.showVDWebView(); } },
    };
    // Reset first, so that a rebuild on a short screen does not keep an old music button that
    // selectTab would still touch.
    m_musicButton.reset();
    // The music tab appears only on screens taller than 600, which gives five or six tabs.
    if (s.screenHeight > 600)
        tabs.push_back({ &m_musicButton, "musicButton", "vakoMusicImage", "vakolåt",
            [this] { m_browser.showMusicWebView(); } });
    tabs.push_back(
        { &m_mainVerveButton, "mainVerveButton", "verveImage", "verv venner", [this] { recruitTapped(); } });

    // Spreads the buttons' left edges from x = 10 to x = width − 60; with width 375 and six tabs
    // the step is 305/5 = 61, giving 10, 71, 132, 193, 254 and 315.
    const double step = (s.screenWidth - 20 - 50) / double(tabs.size() - 1);
    for (size_t i = 0; i < tabs.size(); ++i) {
        const Tab &tab = tabs[i];
        const QString stem = QString::fromUtf8(tab.stem);
        const Image idle = kit.image(stem + QStringLiteral("Idle.png"));
        const Image selected = kit.image(stem + QStringLiteral("Sel.png"));
        // The home button is a fixed 50 by 50; every other button takes half the size of its idle
        // image.
        const QSizeF size = i == 0 ? QSizeF(50, 50) : idle.size() / 2;
        auto button = Button::create(QRectF(10 + step * double(i), -3, size.width(), size.height()));
        button->setName(QString::fromUtf8(tab.name));
        button->setAccessibilityRole(AccessibleRole::Tab);
        button->setImage(idle);
        button->setImage(selected, ControlState::Highlighted);
        button->setImage(selected, ControlState::Selected);
        // The 70-wide label is centred under the button, so its x is negative for narrower
        // buttons: −10 for the 50-wide home button.
        auto label = Label::create(QRectF((size.width() - 70) / 2, 32, 70, 20), QString::fromUtf8(tab.label));
        label->setFont(fonts::ubuntuLight(10));
        label->setName(QString::fromUtf8(tab.name) + QStringLiteral("Label"));
        label->setTextColor(Qt::white);
        label->setAlignment(TextAlignment::Center);
        label->setUserInteractionEnabled(false);
        button->addSubview(label);
        // The action is copied so the lambda does not refer to the tabs vector, which is destroyed
        // when this function returns.
        auto action = tab.action;
        // The toolkit is captured by reference and has to outlive the buttons.
        button->addTarget(ControlEvent::TouchDown, [&kit](Control &b) { kit.buttonPressAnim(b.ref()); });
        button->addTarget(ControlEvent::TouchUpInside, [action](Control &) { action(); });
        m_views.mainMenuView->addSubview(button);
        *tab.field = button;
    }
}

void MainScreen::selectTab(Tab tab)
{
    // A tab whose button was never built, such as music on a short screen, yields null and leaves
    // every button deselected.
    const Ref<Button> selected = [&] {
        switch (tab) {
        case Tab::Home:
            return m_homeButton;
        case Tab::Heart:
            return m_heartButton;
        case Tab::VakoService:
            return m_profileButton;
        case Tab::VakoDress:
            return m_eventButton;
        case Tab::Music:
            return m_musicButton;
        case Tab::Recruit:
            return m_mainVerveButton;
        }
        return Ref<Button>();
    }();
    for (const auto &button :
        { m_homeButton, m_heartButton, m_profileButton, m_eventButton, m_musicButton, m_mainVerveButton }) {
        // Skips buttons not built yet, or never built, such as the music button on short screens.
        if (!button)
            continue;
        button->setSelected(button == selected);
        // The chosen section's label is set in a heavier weight, beside its full-white picture and mark.
        for (const Ref<View> &sub : button->subviews()) {
            // Every Label child gets the font; buildTabBar adds exactly one to each button.
            if (auto *label = dynamic_cast<Label *>(sub.get()))
                label->setFont(button == selected ? fonts::ubuntu(10) : fonts::ubuntuLight(10));
        }
    }
}

void MainScreen::closeForSignOut()
{
    // Back to x = screenWidth, where buildContentArea put it, so a later sign-in can slide it in
    // again.
    if (m_views.mainScroll)
        m_views.mainScroll->setX(m_screen.screen.screenWidth);
    m_sideMenu.removeSideMenu();
    if (m_views.mainMenuView)
        m_views.mainMenuView->removeFromSuperview();
}

void MainScreen::gotoHome()
{
    Navigator &nav = m_navigator;
    // Home is stored and flushed before anything else changes.
    nav.storeLastSection(StoredSection::Home);
    m_browser.setNavButtonsHidden(false);
    if (m_views.vakoProfileButton)
        m_views.vakoProfileButton->setAlpha(0.5);
    nav.setSection(Section::Home);
    nav.selectTab(Tab::Home);
    if (m_homeButton)
        m_screen.kit.buttonReleaseAnim(m_homeButton);
    // Goes back to the first page of the ten-screen-wide content.
    m_views.mainScroll->setContentOffset(QPointF(0, 0));
    wentHome();
    // The home site is reloaded even when the member was already on it.
    m_browser.loadVakonett();
}

void MainScreen::reopenLastSection()
{
    // With nothing stored, or a name that is not recognised, nothing is reopened.
    const std::optional<StoredSection> last = m_navigator.lastSection();
    if (!last)
        return;
    SiteBrowser &browser = m_browser;
    switch (*last) {
    case StoredSection::Home:
        // Home needs nothing more, since setUpMainView has already selected the home tab.
        return;
    case StoredSection::VakoMatch:
        // The matching section reopens at once through its signal, while the other sections wait
        // half a second.
        vakoMatchChosen();
        return;
    case StoredSection::VakoService:
        // The browser is captured by reference, so it has to still exist when the timer fires.
        m_runLoop.afterNamed(QStringLiteral("showVSWebView"), 0.5, [&browser] { browser.showVSWebView(); });
        return;
    case StoredSection::VakoDress:
        m_runLoop.afterNamed(QStringLiteral("showVDWebView"), 0.5, [&browser] { browser.showVDWebView(); });
        return;
    case StoredSection::Recruiting:
        m_runLoop.afterNamed(QStringLiteral("startVerving"), 0.5, [this] { recruitingReopened(); });
        return;
    case StoredSection::Music:
        m_runLoop.afterNamed(
            QStringLiteral("showMusicWebView"), 0.5, [&browser] { browser.showMusicWebView(); });
        return;
    }
}

} // namespace vk
