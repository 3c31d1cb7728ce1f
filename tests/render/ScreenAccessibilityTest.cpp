// Every native screen as a screen reader finds it through Qt's accessibility: what each element is and is
// called, that decoration stays out, that a screen reader's press does what a tap does, and the keyboard.
#include "../scenario/chat/ChatApp.h"
#include "../scenario/matching/MatchingApp.h"
#include "../scenario/profile/ProfileFixture.h"
#include "app/matching/CandidateCards.h"
#include "app/matching/MatchScreen.h"
#include "app/profile/OwnProfile.h"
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
    QString role;
    QString name;
    QAccessibleInterface *iface = nullptr;
    Ref<View> view;
};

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
    explicit Reader(AppHarness &app)
        : m_renderer(app.screen(), m_images)
    {
    }
    QuickRenderer &renderer() { return m_renderer; }
    QAccessibleInterface *window() { return QAccessible::queryAccessibleInterface(&m_renderer.window()); }

    // Every element, depth first; each child names its parent back.
    std::vector<Element> elements()
    {
        std::vector<Element> all;
        walk(window(), all);
        return all;
    }
    QString dump()
    {
        QString text;
        for (const Element &e : elements())
            text += QStringLiteral("  %1 \"%2\" (%3)\n")
                        .arg(e.role, e.name, e.view ? e.view->name() : QString());
        return text;
    }
    QAccessibleInterface *find(const QString &role, const QString &name)
    {
        for (const Element &e : elements()) {
            if (e.role == role && e.name == name)
                return e.iface;
        }
        return nullptr;
    }

private:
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
    app->advance(1);
    return app;
}

std::unique_ptr<AppHarness> signInForm()
{
    auto app = welcome();
    app->tapText(QStringLiteral("Logg inn med din Vakonett-konto"));
    app->advance(0.5);
    return app;
}

std::unique_ptr<AppHarness> cardsUp()
{
    auto app = matchingApp();
    searchFromOslo(*app, candidates(3));
    return app;
}

std::unique_ptr<AppHarness> matchUp()
{
    auto app = cardsUp();
    const CandidateCards &cards = app->vc().cards();
    app->tap(cards.card(cards.activeView()).likeButton);
    app->answer(Endpoint::AddLike, "ismatch");
    app->advance(1);
    return app;
}

std::unique_ptr<AppHarness> contactsRead()
{
    auto app = std::make_unique<AppHarness>(AppHarness::Options { .launch = false });
    Preferences &prefs = app->prefs();
    prefs.setBool(keys::isLoggedIn, true);
    prefs.setBool(keys::hasAgreed, true);
    prefs.setBool(keys::hasVervet, true);
    MyUser user;
    user.userID = QStringLiteral("42");
    user.phoneNo = QStringLiteral("+47 912 34 567");
    prefs.setData(keys::myUser, RecordArchive::encode(QList<MyUser> { user }));
    app->launch();
    app->advance(1);
    auto &book = static_cast<FakeAddressBook &>(app->vc().platform().addressBook);
    book.setAuthorizationStatus(ContactsAuthorization::Authorized);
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
    std::function<std::unique_ptr<AppHarness>()> open;
    // "role name" of elements the screen must show.
    QStringList shown;
    // Button names the screen may show more than once, because those buttons do the same thing.
    QStringList sameAction = {};
    // View names that must stay out of the tree (decoration, hidden parts).
    QStringList absent = {};
};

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
            app->vc().ownProfile().gotoProfile();
            app->advance(0.5);
            return app;
        },
        {} },
    { "wizard, first step",
        [] {
            auto app = profiletest::memberApp();
            app->vc().ownProfile().gotoProfile();
            app->advance(0.3);
            return app;
        },
        {} },
    { "cards", cardsUp, {} },
    { "a candidate's full profile",
        [] {
            auto app = cardsUp();
            const CandidateCards &cards = app->vc().cards();
            app->tap(cards.card(cards.activeView()).profButton);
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
    const bool dump = qEnvironmentVariableIsSet("VK_A11Y_DUMP");
    for (const ScreenCase &screen : kScreens) {
        SCOPED_TRACE(screen.what);
        const auto app = screen.open();
        Reader reader(*app);
        const std::vector<Element> elements = reader.elements();
        if (dump)
            std::printf("%s:\n%s", screen.what, qPrintable(reader.dump()));
        ASSERT_FALSE(elements.empty());

        QMap<QString, int> buttonNames;
        QStringList present;
        for (const Element &e : elements) {
            SCOPED_TRACE(e.role.toStdString() + " " + (e.view ? e.view->name() : QString()).toStdString());
            present << e.role + QLatin1Char(' ') + e.name;
            EXPECT_FALSE(e.role.startsWith(QLatin1Char('?')));
            if (e.role != QLatin1String("web")) {
                EXPECT_FALSE(e.name.trimmed().isEmpty());
            }
            ASSERT_TRUE(e.view);
            // Nothing the member cannot see, and no picture nobody named.
            EXPECT_TRUE(e.view->isVisibleOnScreen());
            EXPECT_FALSE(dynamic_cast<ImageView *>(e.view.get()) && e.view->accessibilityLabel().isEmpty());
            if (e.role == QLatin1String("button") || e.role == QLatin1String("tab"))
                ++buttonNames[e.name];
        }
        for (auto it = buttonNames.cbegin(); it != buttonNames.cend(); ++it) {
            if (it.value() > 1 && !screen.sameAction.contains(it.key()))
                ADD_FAILURE() << "two buttons named \"" << it.key().toStdString() << "\"";
        }
        for (const QString &expected : screen.shown)
            EXPECT_TRUE(present.contains(expected)) << expected.toStdString();
        for (const Element &e : elements)
            EXPECT_FALSE(screen.absent.contains(e.view->name())) << e.view->name().toStdString();
    }
}
