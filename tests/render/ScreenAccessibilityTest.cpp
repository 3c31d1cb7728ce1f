// Every native screen as a screen reader finds it through Qt's accessibility: what each element is and is
// called, that decoration stays out, that a screen reader's press does what a tap does, and the keyboard.
#include "../scenario/chat/ChatApp.h"
#include "../scenario/matching/MatchingApp.h"
#include "../scenario/profile/ProfileFixture.h"
#include "app/matching/CandidateCards.h"
#include "app/matching/MatchScreen.h"
#include "app/profile/OwnProfile.h"
#include "platform/render/AccessibilityBridge.h"
#include "platform/render/QuickRenderer.h"
#include "platform/render/ViewItem.h"
#include "platform/ui/AccessibleTree.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/KeyboardFocus.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QQuickWindow>
#include <gtest/gtest.h>

using namespace vk;
using namespace vk::test;

namespace {

// One element as a screen reader reads it.
struct Element
{
    // The role as roleName writes it, for example "button". This is the word used in the
    // ScreenCase shown strings.
    QString role;
    // The accessible Name text. The screen test requires it to be non-blank except for web
    // documents.
    QString name;
    QAccessibleInterface *iface = nullptr;
    // The view behind a ViewItem, or null when the accessible object is not a ViewItem.
    Ref<View> view;
};

// Gives each role a short word, so an element reads as "button Logg inn". An unmapped role becomes
// "?" plus its number, for example "?42", and the screen test fails on any such role.
QString roleName(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::Button:
        return QStringLiteral("button");
    case QAccessible::PageTab:
        return QStringLiteral("tab");
    case QAccessible::EditableText:
        return QStringLiteral("field");
    case QAccessible::StaticText:
        return QStringLiteral("text");
    case QAccessible::Graphic:
        return QStringLiteral("picture");
    case QAccessible::List:
        return QStringLiteral("list");
    case QAccessible::ListItem:
        return QStringLiteral("cell");
    case QAccessible::Slider:
        return QStringLiteral("slider");
    case QAccessible::Grouping:
        return QStringLiteral("group");
    case QAccessible::AlertMessage:
        return QStringLiteral("alert");
    case QAccessible::Animation:
        return QStringLiteral("busy");
    case QAccessible::WebDocument:
        return QStringLiteral("web");
    default:
        return QStringLiteral("?%1").arg(int(role));
    }
}

// The app on the harness, drawn by the real renderer; the tree is read through Qt's accessibility.
class Reader
{
public:
    // m_images is declared before m_renderer, so it is built first even though only the renderer
    // is named here.
    explicit Reader(AppHarness &app)
        : m_renderer(app.screen(), m_images)
    {
    }
    QuickRenderer &renderer() { return m_renderer; }
    // The window's interface is the root that walk starts from.
    QAccessibleInterface *window() { return QAccessible::queryAccessibleInterface(&m_renderer.window()); }

    // Every element, depth first; each child names its parent back.
    std::vector<Element> elements()
    {
        // A fresh walk on each call, so the result reflects the tree as it is after any press.
        std::vector<Element> all;
        walk(window(), all);
        return all;
    }
    // One line per element with role, quoted name and view name. It is printed for VK_A11Y_DUMP
    // and added to failure messages.
    QString dump()
    {
        QString text;
        for (const Element &e : elements())
            text += QStringLiteral("  %1 \"%2\" (%3)\n")
                        .arg(e.role, e.name, e.view ? e.view->name() : QString());
        return text;
    }
    // Returns the first match in depth-first order, or null if none matches.
    QAccessibleInterface *find(const QString &role, const QString &name)
    {
        for (const Element &e : elements()) {
            if (e.role == role && e.name == name)
                return e.iface;
        }
        return nullptr;
    }

private:
    // Checks each link both ways: the child is valid, its parent is this node, and indexOfChild
    // gives back i. A null child is reported and skipped, so its subtree is not read.
    void walk(QAccessibleInterface *parent, std::vector<Element> &out)
    {
        for (int i = 0; i < parent->childCount(); ++i) {
            QAccessibleInterface *child = parent->child(i);
            EXPECT_TRUE(child && child->isValid());
            if (!child)
                continue;
            EXPECT_EQ(child->parent(), parent) << child->text(QAccessible::Name).toStdString();
            EXPECT_EQ(parent->indexOfChild(child), i);
            auto *item = qobject_cast<ViewItem *>(child->object());
            out.push_back({ roleName(child->role()), child->text(QAccessible::Name), child,
                item ? item->view() : nullptr });
            walk(child, out);
        }
    }

    ImageLibrary m_images;
    QuickRenderer m_renderer;
};

std::unique_ptr<AppHarness> welcome()
{
    auto app = std::make_unique<AppHarness>();
    // Lets the welcome screen settle for one unit of harness time before it is read.
    app->advance(1);
    return app;
}

std::unique_ptr<AppHarness> signInForm()
{
    auto app = welcome();
    // The sign-in form opens from the welcome screen's text button, which is why this builds on
    // welcome.
    app->tapText(QStringLiteral("Logg inn med din Vakonett-konto"));
    app->advance(0.5);
    return app;
}

std::unique_ptr<AppHarness> cardsUp()
{
    auto app = matchingApp();
    // Three candidates found from Oslo put cards on screen.
    searchFromOslo(*app, candidates(3));
    return app;
}

std::unique_ptr<AppHarness> matchUp()
{
    auto app = cardsUp();
    // Likes the front card, and the "ismatch" answer to AddLike brings up the match screen.
    app->tap(cardViews(*app, frontCard(*app)).likeButton);
    app->answer(Endpoint::AddLike, "ismatch");
    app->advance(1);
    return app;
}

std::unique_ptr<AppHarness> contactsRead()
{
    MyUser user = profiletest::kari();
    user.phoneNo = QStringLiteral("+47 912 34 567");
    auto app = profiletest::memberApp(user);
    auto &book = app->addressBook();
    book.setAuthorizationStatus(ContactsAuthorization::Authorized);
    // Two people with access granted. The answer below gives the first number as "92004712", which
    // is the book's "0047 92004712" without its "0047 " prefix.
    book.setPeople({ { "Øystein", "Lie", { "0047 92004712" } }, { "Anne", "Bakke", { "93333333" } } });
    app->tap(QStringLiteral("mainVerveButton"));
    app->advance(0.4);
    app->tap(QStringLiteral("giTilgangButton"));
    app->advance(0.6);
    app->answer(Endpoint::Recruitment1, R"({"data":"92004712,93333333"})");
    app->advance(0.4);
    return app;
}

struct ScreenCase
{
    const char *what;
    // Builds a fresh harness, so no screen sees what an earlier case left behind.
    std::function<std::unique_ptr<AppHarness>()> open;
    // "role name" of elements the screen must show.
    QStringList shown;
    // Button names the screen may show more than once, because those buttons do the same thing.
    QStringList sameAction = {};
    // View names that must stay out of the tree (decoration, hidden parts).
    QStringList absent = {};
};

// Most cases list nothing under shown but still get every general check in the test. The sign-in
// form may show two "Lukk" buttons.
const ScreenCase kScreens[] = {
    { "welcome", welcome, {} },
    { "sign-in form", signInForm, { "field e-postadresse", "field passord", "button Logg inn" },
        { QStringLiteral("Lukk") } },
    { "main screen", [] { return chatApp({ match(7) }); }, {} },
    { "side menu",
        [] {
            auto app = chatApp({ match(7) });
            app->tap(QStringLiteral("sideMenuButton"));
            app->advance(0.5);
            return app;
        },
        {} },
    { "own match profile",
        [] {
            auto app = matchingApp();
            app->ownProfile().gotoProfile();
            app->advance(0.5);
            return app;
        },
        {} },
    { "wizard, first step",
        [] {
            auto app = profiletest::memberApp();
            app->ownProfile().gotoProfile();
            app->advance(0.3);
            return app;
        },
        {} },
    { "wizard, info step",
        [] {
            auto app = profiletest::memberApp();
            app->ownProfile().gotoProfile();
            app->advance(0.3);
            app->tap(QStringLiteral("setupNextButton"));
            app->advance(0.3);
            app->tap(QStringLiteral("setup2NextButton"));
            app->advance(0.3);
            return app;
        },
        {} },
    { "searching",
        [] {
            auto app = matchingApp();
            openSearch(*app);
            app->advance(0.5);
            return app;
        },
        {} },
    { "recruitment, first page",
        [] {
            auto app = profiletest::memberApp();
            app->tap(QStringLiteral("mainVerveButton"));
            app->advance(0.4);
            return app;
        },
        {} },
    { "cards", cardsUp, {} },
    { "a candidate's full profile",
        [] {
            auto app = cardsUp();
            app->tap(cardViews(*app, frontCard(*app)).profButton);
            app->advance(0.5);
            return app;
        },
        {} },
    { "match screen", matchUp, {} },
    { "Mine Matcher",
        [] {
            auto app = chatApp({ match(7, 0, 3), match(8) });
            openGrid(*app);
            return app;
        },
        {} },
    { "chat",
        [] {
            auto app = chatApp({ match(7), match(8) });
            openChatFromGrid(*app, 0);
            return app;
        },
        {} },
    { "recruitment contacts", contactsRead, {} },
    { "alert",
        [] {
            auto app = signInForm();
            app->tap(QStringLiteral("loginButton"));
            return app;
        },
        {} },
};

} // namespace

TEST(ScreenAccessibility, EveryScreenNamesItsElementsAndLeavesDecorationOut)
{
    // Setting VK_A11Y_DUMP prints each screen's tree, to help fill in shown.
    const bool dump = qEnvironmentVariableIsSet("VK_A11Y_DUMP");
    for (const ScreenCase &screen : kScreens) {
        SCOPED_TRACE(screen.what);
        const auto app = screen.open();
        Reader reader(*app);
        const std::vector<Element> elements = reader.elements();
        if (dump)
            std::printf("%s:\n%s", screen.what, qPrintable(reader.dump()));
        // An ASSERT here leaves the whole test, so the screens after this one go unchecked.
        ASSERT_FALSE(elements.empty());

        QMap<QString, int> buttonNames;
        QStringList present;
        for (const Element &e : elements) {
            SCOPED_TRACE(e.role.toStdString() + " " + (e.view ? e.view->name() : QString()).toStdString());
            // Built in the same "role name" form as ScreenCase.shown, so the two can be compared
            // directly.
            present << e.role + QLatin1Char(' ') + e.name;
            EXPECT_FALSE(e.role.startsWith(QLatin1Char('?')));
            // Only web documents may have no name.
            if (e.role != QLatin1String("web")) {
                EXPECT_FALSE(e.name.trimmed().isEmpty());
            }
            // Any element not backed by a ViewItem also ends the whole test.
            ASSERT_TRUE(e.view);
            // Nothing the member cannot see, and no picture nobody named.
            EXPECT_TRUE(e.view->isVisibleOnScreen());
            // An image view with no accessibility label fails, even if its accessible name is not
            // empty.
            EXPECT_FALSE(dynamic_cast<ImageView *>(e.view.get()) && e.view->accessibilityLabel().isEmpty());
            // Buttons and tabs are counted together, so a tab and a button with the same name
            // count as a duplicate.
            if (e.role == QLatin1String("button") || e.role == QLatin1String("tab"))
                ++buttonNames[e.name];
        }
        for (auto it = buttonNames.cbegin(); it != buttonNames.cend(); ++it) {
            // A name counted twice or more fails unless the case lists it in sameAction.
            if (it.value() > 1 && !screen.sameAction.contains(it.key()))
                ADD_FAILURE() << "two buttons named \"" << it.key().toStdString() << "\"";
        }
        for (const QString &expected : screen.shown)
            EXPECT_TRUE(present.contains(expected)) << expected.toStdString();
        for (const Element &e : elements)
            EXPECT_FALSE(screen.absent.contains(e.view->name())) << e.view->name().toStdString();
    }
}

namespace {

std::unique_ptr<AppHarness> signInFormFilled()
{
    auto app = signInForm();
    app->type(QStringLiteral("usernameText"), QStringLiteral("kari@vako.no"));
    app->type(QStringLiteral("passwordText"), QStringLiteral("hemmelig"));
    return app;
}

std::unique_ptr<AppHarness> chatWithText()
{
    auto app = chatApp({ match(7), match(8) });
    openChatFromGrid(*app, 0);
    app->type(QStringLiteral("chatMessageText"), QStringLiteral("Hei på deg"));
    return app;
}

// What a press left behind: the requests sent and the alerts up.
QString outcome(AppHarness &app)
{
    QStringList seen;
    for (const RecordedRequest &request : app.http().requests())
        seen << request.request.url.toString();
    return seen.join(QLatin1Char('\n')) + QStringLiteral("\nalerts: ")
        + app.alertTitles().join(QStringLiteral(", "));
}

} // namespace

TEST(ScreenAccessibility, AScreenReadersPressDoesWhatATapDoes)
{
    // Each case opens two separate apps. One is tapped through the view name and the other is
    // pressed through the accessible element found by role and name, so the two outcomes can be
    // compared.
    const struct
    {
        const char *what;
        std::function<std::unique_ptr<AppHarness>()> open;
        QString role;
        QString name;
        QString viewName; // what the tap touches
        std::optional<Endpoint> sent; // a request the press must send
    } cases[] = {
        { "sign in", signInFormFilled, "button", "Logg inn", "loginButton", Endpoint::Login },
        { "like", cardsUp, "button", "Lik", "likeButton2", Endpoint::AddLike },
        { "dislike", cardsUp, "button", "Ikke lik", "dislikeButton2", Endpoint::AddDislike },
        { "send a chat message", chatWithText, "button", "Send", "sendChatMessageButton",
            Endpoint::SendMessage },
        { "an alert's button",
            [] {
                auto app = signInForm();
                app->tap(QStringLiteral("loginButton"));
                return app;
            },
            "button", "OK", "alertButton", std::nullopt },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const auto tapped = c.open();
        // tap returns false when the view cannot be tapped, and that ends the test.
        ASSERT_TRUE(tapped->tap(tapped->find(c.viewName)));
        tapped->advance(0.5);

        const auto pressed = c.open();
        Reader reader(*pressed);
        QAccessibleInterface *iface = reader.find(c.role, c.name);
        ASSERT_TRUE(iface) << reader.dump().toStdString();
        ASSERT_TRUE(iface->actionInterface());
        ASSERT_TRUE(
            iface->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
        iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        // Runs the work the press queued on the harness clock before time moves on, as the tap
        // path does inside tap.
        pressed->clock().runPending();
        pressed->advance(0.5);

        EXPECT_EQ(outcome(*pressed).toStdString(), outcome(*tapped).toStdString());
        // With no request expected (the alert case), the press must have dismissed the alert.
        if (c.sent)
            EXPECT_TRUE(pressed->pending(*c.sent));
        else
            EXPECT_TRUE(pressed->alertTitles().isEmpty());
    }
}

TEST(ScreenAccessibility, AlertsAndMatchesAreAnnouncedAsTheyAppear)
{
    // What a listener hears: the element's name and description, as the alert event carries them.
    QStringList announced;
    // Each announcement must be an alert-role element. It is recorded as "Name: Description".
    auto listen = [&](Reader &reader) {
        reader.renderer().accessibility().announced.connect([&](View &view) {
            QAccessibleInterface *iface = reader.renderer().accessibility().interfaceFor(view);
            ASSERT_TRUE(iface);
            EXPECT_EQ(iface->role(), QAccessible::AlertMessage);
            announced << iface->text(QAccessible::Name) + QStringLiteral(": ")
                    + iface->text(QAccessible::Description);
        });
    };
    {
        const auto app = signInForm();
        Reader reader(*app);
        listen(reader);
        // Syncs before the tap so that anything the present screen would announce shows up here
        // and fails.
        reader.renderer().sync();
        EXPECT_TRUE(announced.isEmpty());
        app->tap(QStringLiteral("loginButton"));
        reader.renderer().sync();
        EXPECT_EQ(announced, QStringList { "Manglende opplysninger: Du må oppgi brukernavnet ditt" });
        // A further sync must not announce the same alert again.
        reader.renderer().sync();
        EXPECT_EQ(announced.size(), 1) << "said once";
    }
    // Each block uses its own app and reader, so only that block's announcements are compared.
    announced.clear();
    {
        const auto app = cardsUp();
        Reader reader(*app);
        listen(reader);
        reader.renderer().sync();
        app->tap(app->find(QStringLiteral("likeButton2")));
        app->answer(Endpoint::AddLike, "ismatch");
        app->advance(1);
        reader.renderer().sync();
        EXPECT_EQ(announced, QStringList { "Match!: Du og Navn100 er en match!" });
    }
}

namespace {

// Sends a press and then a release straight to the window through sendEvent, without the event
// queue.
void key(QuickRenderer &renderer, int code, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, code, modifiers);
    QCoreApplication::sendEvent(&renderer.window(), &press);
    QKeyEvent release(QEvent::KeyRelease, code, modifiers);
    QCoreApplication::sendEvent(&renderer.window(), &release);
}

QString focusedName(QuickRenderer &renderer)
{
    // Gives an empty name when nothing has keyboard focus.
    View *view = renderer.keyboardFocus().focused();
    return view ? view->name() : QString();
}

// The names the focus lands on over `count` presses of Tab.
std::string tabThrough(QuickRenderer &renderer, int count)
{
    // Joined with spaces. A press that leaves nothing focused adds an empty name, which shows up
    // as two spaces in a row.
    QStringList order;
    for (int i = 0; i < count; ++i) {
        key(renderer, Qt::Key_Tab);
        order << focusedName(renderer);
    }
    return order.join(QLatin1Char(' ')).toStdString();
}

// How much of the window's picture around the focused control is the focus ring's blue.
int ringPixels(QuickRenderer &renderer)
{
    const QImage image = renderer.grab();
    const QRectF area = AccessibleTree::visibleArea(*renderer.keyboardFocus().focused());
    const double ratio = image.devicePixelRatio();
    int count = 0;
    // Grows the focused area by 3 on each side, scales it to device pixels and clips it to the
    // image. With ratio 2 and an area of 100 by 40 at (10,10), the rect is 212 by 92 at (14,14).
    const QRect ring
        = QRectF(area.adjusted(-3, -3, 3, 3).topLeft() * ratio, area.adjusted(-3, -3, 3, 3).size() * ratio)
              .toRect()
              .intersected(image.rect());
    for (int y = ring.top(); y <= ring.bottom(); ++y) {
        for (int x = ring.left(); x <= ring.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // A pixel counts when each channel is within 11 of the ring colour's channel.
            count += std::abs(c.red() - 0x0b) < 12 && std::abs(c.green() - 0x57) < 12
                && std::abs(c.blue() - 0xd0) < 12;
        }
    }
    return count;
}

void shoot(QuickRenderer &renderer, const char *file)
{
    // Screenshots are written only when VAKONETT_SHOTS_DIR is set.
    const QString dir = qEnvironmentVariable("VAKONETT_SHOTS_DIR");
    if (!dir.isEmpty())
        renderer.screenshot(dir + QLatin1Char('/') + QLatin1String(file));
}

} // namespace

TEST(ScreenAccessibility, TheKeyboardMovesInReadingOrderPressesAndBacksOut)
{
    const auto app = signInFormFilled();
    // Ends editing so that no field holds focus before the first Tab.
    app->screen().window()->endEditing();
    Reader reader(*app);
    QuickRenderer &renderer = reader.renderer();

    EXPECT_EQ(tabThrough(renderer, 6),
        "closeLoginButton usernameText passwordText loginButton forgotPasswordButton closeButton");
    // A text field the focus reaches is being edited.
    key(renderer, Qt::Key_Backtab);
    key(renderer, Qt::Key_Backtab);
    key(renderer, Qt::Key_Backtab);
    EXPECT_EQ(focusedName(renderer), QStringLiteral("passwordText"));
    EXPECT_EQ(app->screen().firstResponder(), app->find(QStringLiteral("passwordText")).get());
    // Tab with Shift moves back like Backtab.
    key(renderer, Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(focusedName(renderer), QStringLiteral("usernameText"));

    // The ring is drawn round the focused control.
    key(renderer, Qt::Key_Tab);
    key(renderer, Qt::Key_Tab);
    ASSERT_EQ(focusedName(renderer), QStringLiteral("loginButton"));
    EXPECT_EQ(app->screen().firstResponder(), nullptr);
    EXPECT_GT(ringPixels(renderer), 200);
    shoot(renderer, "sign-in-focus-ring.png");

    // Enter presses the focused button as a tap would.
    key(renderer, Qt::Key_Return);
    // Runs what the key press queued, so the login request is pending.
    app->clock().runPending();
    EXPECT_TRUE(app->pending(Endpoint::Login));

    // A touch hides the ring until the keyboard moves again.
    QMouseEvent down(QEvent::MouseButtonPress, QPointF(5, 300), QPointF(5, 300), Qt::LeftButton,
        Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&renderer.window(), &down);
    QMouseEvent up(QEvent::MouseButtonRelease, QPointF(5, 300), QPointF(5, 300), Qt::LeftButton, Qt::NoButton,
        Qt::NoModifier);
    QCoreApplication::sendEvent(&renderer.window(), &up);
    EXPECT_EQ(ringPixels(renderer), 0);
}

TEST(ScreenAccessibility, EscapeClosesTheTopAlertThenTheScreen)
{
    const auto app = signInForm();
    Reader reader(*app);
    QuickRenderer &renderer = reader.renderer();
    // Tapping sign-in with empty fields brings up this alert.
    app->tap(QStringLiteral("loginButton"));
    ASSERT_EQ(app->alertTitles(), QStringList { "Manglende opplysninger" });
    // Only the alert is in reach while it is up.
    key(renderer, Qt::Key_Tab);
    EXPECT_EQ(focusedName(renderer), QStringLiteral("alertButton"));
    key(renderer, Qt::Key_Tab);
    EXPECT_EQ(focusedName(renderer), QStringLiteral("alertButton"));

    // The first Escape closes the alert but not the form. The second closes the form, and advance
    // lets it go, leaving the welcome text.
    key(renderer, Qt::Key_Escape);
    app->clock().runPending();
    EXPECT_TRUE(app->alertTitles().isEmpty());
    ASSERT_TRUE(app->find(QStringLiteral("loginView")));
    key(renderer, Qt::Key_Escape);
    app->advance(1);
    EXPECT_FALSE(app->find(QStringLiteral("loginView"))) << "the form closed";
    EXPECT_TRUE(app->findText(QStringLiteral("Logg inn med din Vakonett-konto")));
}

TEST(ScreenAccessibility, TheCardsAreWorkedByKeyboard)
{
    const auto app = cardsUp();
    Reader reader(*app);
    QuickRenderer &renderer = reader.renderer();
    // Seven Tabs run through the controls in reading order, ending on homeButton.
    EXPECT_EQ(tabThrough(renderer, 7),
        "matchSettingsButton matchChatButton reportButton1 dislikeButton2 profButton2 likeButton2 "
        "homeButton");
    // One Backtab from homeButton lands on likeButton2.
    key(renderer, Qt::Key_Backtab);
    ASSERT_EQ(focusedName(renderer), QStringLiteral("likeButton2"));
    EXPECT_GT(ringPixels(renderer), 200);
    shoot(renderer, "cards-focus-ring.png");
    // Space presses the focused button as Enter does. The like goes to candidate "100", the front
    // card.
    key(renderer, Qt::Key_Space);
    app->clock().runPending();
    const auto like = app->pending(Endpoint::AddLike);
    ASSERT_TRUE(like);
    EXPECT_EQ(like->queryValue(QStringLiteral("toid")), QStringLiteral("100"));
}
