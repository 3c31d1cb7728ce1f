// Every screen names its views uniquely: the automation driver and screen readers find a view by its name.
#include "../chat/ChatApp.h"
#include "app/profile/OwnProfile.h"
#include "app/shell/SideMenu.h"

#include <gtest/gtest.h>

using namespace vk;
using namespace vk::test;

namespace {

// Each entry pairs a label, used only in the failure trace, with a factory that builds a new
// harness at the given screen size and drives it to one screen, so no screen inherits views or
// state left over from another.
struct NamedScreen
{
    const char *what;
    // The factory hands ownership of the harness to the caller, which keeps it only for the check
    // on that one screen and size.
    std::function<std::unique_ptr<AppHarness>(QSizeF)> open;
};

// Runs a search with three candidates so the card stack is showing; it is an entry of its own and
// also the starting point for the full-profile entry.
std::unique_ptr<AppHarness> cardsUp(QSizeF size)
{
    auto app = matchingApp(size);
    searchFromOslo(*app, candidates(3));
    return app;
}

const NamedScreen kScreens[] = {
    { "welcome",
        [](QSizeF size) {
            auto app = std::make_unique<AppHarness>(AppHarness::Options { .screen = size });
            // Letting a second of start-up pass means the views the launch builds exist before the
            // names are checked.
            app->advance(1);
            return app;
        } },
    { "sign-in form",
        [](QSizeF size) {
            auto app = std::make_unique<AppHarness>(AppHarness::Options { .screen = size });
            app->advance(1);
            // This view is found by its displayed text, not by its name, so a clash of names
            // cannot hide it.
            app->tapText(QStringLiteral("Logg inn med din Vakonett-konto"));
            // Half a second lets the transition to the form finish before the caller checks.
            app->advance(0.5);
            return app;
        } },
    { "main screen", [](QSizeF size) { return chatApp({ match(7) }, size); } },
    { "side menu",
        [](QSizeF size) {
            auto app = chatApp({ match(7) }, size);
            app->tap(QStringLiteral("sideMenuButton"));
            app->advance(0.5);
            return app;
        } },
    { "own profile",
        [](QSizeF size) {
            auto app = matchingApp(size);
            // The profile page is opened through its own controller, not through the menu, so the
            // check sees the page alone.
            app->ownProfile().gotoProfile();
            app->advance(0.5);
            return app;
        } },
    { "cards", cardsUp },
    { "a candidate's full profile",
        [](QSizeF size) {
            auto app = cardsUp(size);
            // The profile button of the front card opens that candidate's full profile.
            app->tap(cardViews(*app, frontCard(*app)).profButton);
            app->advance(0.5);
            return app;
        } },
    { "Mine Matcher",
        [](QSizeF size) {
            // Two matches give the grid more than one cell, so views repeated per cell are checked
            // against each other.
            auto app = chatApp({ match(7), match(8) }, size);
            openGrid(*app);
            return app;
        } },
    { "chat",
        [](QSizeF size) {
            auto app = chatApp({ match(7), match(8) }, size);
            // Index 0 opens the chat of the first match in the grid.
            openChatFromGrid(*app, 0);
            return app;
        } },
};

} // namespace

TEST(ViewNames, NoScreenShowsTwoViewsWithOneName)
{
    // Layout depends on the width, so each screen is checked at each of the three sizes.
    for (const QSizeF size : { QSizeF(320, 568), QSizeF(375, 667), QSizeF(414, 736) }) {
        for (const NamedScreen &screen : kScreens) {
            // The trace names the screen and width, for example "chat at 375", because one loop
            // runs every pair.
            SCOPED_TRACE(std::string(screen.what) + " at " + std::to_string(int(size.width())));
            const auto app = screen.open(size);
            // Joining the clashing names and comparing with an empty string makes a failure print
            // every clashing name.
            EXPECT_EQ(app->nameClashes().join(QStringLiteral(", ")).toStdString(), "");
        }
    }
}
