// The cohort and school pickers, the school-list download and the busy overlay.
#include "AppHarness.h"
#include "app/model/PreferenceKeys.h"
#include "app/model/RecordArchive.h"
#include "app/profile/CohortPicker.h"
#include "app/profile/SchoolPicker.h"
#include "app/shell/BusyOverlay.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

#include <gtest/gtest.h>

using namespace vk;

namespace {

// A signed-in member (the clock in 2016) with the step's cohort and school buttons on screen.
class Pickers : public ::testing::Test
{
protected:
    // The fixed clock keeps the cohort rows checked below stable. advance(1) lets start-up settle
    // before the buttons are added.
    void SetUp() override
    {
        app = std::make_unique<AppHarness>(AppHarness::Options {
            .now = QDateTime(QDate(2016, 8, 20), QTime(12, 0)), .signedInAs = AppHarness::SignedIn {} });
        app->advance(1);
        addButtons();
    }

    // All four buttons share one frame. The pickers read and write their titles, and buttons keeps
    // each one by name so a test can pass it to showVakoKull or showSchoolView and read its title
    // afterwards.
    void addButtons()
    {
        for (const char *name :
            { "bigKullButton", "smallKullButton", "bigSchoolButton", "smallSchoolButton" }) {
            auto button = Button::create(QRectF(10, 100, 200, 50));
            button->setName(QString::fromLatin1(name));
            app->rootView().addSubview(button);
            buttons[QString::fromLatin1(name)] = button;
        }
    }

    // The rows the open list shows.
    QStringList rows(const QString &tableName) const
    {
        // The helper returns an empty list when no such table is shown, because a null table ends
        // the loop. Otherwise it asks the table for the cell of each row in section 0 and collects
        // the cell texts.
        auto table = std::dynamic_pointer_cast<TableView>(app->find(tableName));
        QStringList shown;
        for (int r = 0; table && r < table->rowCount(0); ++r)
            shown << table->cellForRow(*table, { 0, r })->textLabel()->text();
        return shown;
    }

    // The helper calls didSelectRow directly, as a tap on the row would. A failed ASSERT here ends
    // only this helper, not the calling test.
    void choose(const QString &tableName, int row)
    {
        auto table = std::dynamic_pointer_cast<TableView>(app->find(tableName));
        ASSERT_TRUE(table);
        table->didSelectRow(*table, { 0, row });
    }

    std::unique_ptr<AppHarness> app;
    std::map<QString, Ref<Button>> buttons;
};

// Setup and edit use the big button, whose list starts with the prompt "Velg kull", has tag 0 and
// sets the title "Vako 2017". The profile uses the small button, whose list starts with "Alle",
// has tag 1001 and sets the bare year. Row 2 is "2017" in both lists.
TEST_F(Pickers, CohortPickerShowsTheListOfItsUseAndSetsWhatTheButtonStandsFor)
{
    const struct
    {
        const char *section;
        const char *button;
        QStringList rows;
        int tag;
        const char *title;
    } cases[] = {
        { "setup3", "bigKullButton", { "Velg kull", "2016", "2017", "2018", "2019", "2020" }, 0,
            "Vako 2017" },
        { "editProfile", "bigKullButton", { "Velg kull", "2016", "2017", "2018", "2019", "2020" }, 0,
            "Vako 2017" },
        { "profile", "smallKullButton", { "Alle", "2016", "2017", "2018", "2019", "2020" }, 1001, "2017" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.button);
        app->setSection(QString::fromLatin1(c.section));
        // The flag is reset on every round, so the check after the loop shows that only the
        // search-side choice sets it.
        app->member().hasUpdatedSearchPrefs = false;
        app->cohortPicker().showVakoKull(*buttons[QString::fromLatin1(c.button)]);
        app->advance(0.3);
        ASSERT_TRUE(app->find(QStringLiteral("kullView")));
        EXPECT_EQ(app->find(QStringLiteral("kullView"))->frame().y(), 0);
        EXPECT_TRUE(app->findText(QStringLiteral("Velg vakokull")));
        EXPECT_EQ(rows(QStringLiteral("kullTableView")), c.rows);
        EXPECT_EQ(app->find(QStringLiteral("kullTableView"))->tag(), c.tag);

        choose(QStringLiteral("kullTableView"), 2);
        EXPECT_EQ(buttons[QString::fromLatin1(c.button)]->currentTitle(), QString::fromUtf8(c.title));
        // 0.31 s is just past the 0.3 s close animation, after which kullView has been removed.
        app->advance(0.31);
        EXPECT_FALSE(app->find(QStringLiteral("kullView")));
    }
    // The member's own cohort keeps the "Vako " prefix from the setup rounds, while searchKull
    // holds only the year from the profile round.
    EXPECT_EQ(app->member().myUser.vakoKull, QStringLiteral("Vako 2017"));
    EXPECT_EQ(app->member().searchKull, QStringLiteral("2017"));
    EXPECT_TRUE(app->member().hasUpdatedSearchPrefs);
    // Nothing travels or is stored when choosing.
    EXPECT_EQ(app->requestCount(Endpoint::UpdateProfile), 0);
}

TEST_F(Pickers, TheOpenListMarksTheButtonsChoiceAndOnlyIt)
{
    const struct
    {
        const char *section;
        const char *button;
        const char *title;
        int marked; // -1: no row
    } cases[] = {
        { "setup3", "bigKullButton", "Vako 2017", 2 }, // the profile's button shows "Vako <year>"
        { "profile", "smallKullButton", "Alle", 0 },
        { "profile", "smallKullButton", "1999", -1 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.button) + " " + c.title);
        app->setSection(QString::fromLatin1(c.section));
        // The title is set before the list opens, and the list marks the row that matches it.
        // "Vako 2017" matches row 2 ("2017"), "Alle" matches row 0, and "1999" matches no row, so
        // nothing is marked.
        buttons[QString::fromLatin1(c.button)]->setTitle(QString::fromUtf8(c.title));
        app->cohortPicker().showVakoKull(*buttons[QString::fromLatin1(c.button)]);
        auto table = std::dynamic_pointer_cast<TableView>(app->find(QStringLiteral("kullTableView")));
        ASSERT_TRUE(table);
        for (int r = 0; r < table->rowCount(0); ++r) {
            const Ref<TableViewCell> cell = table->cellForRow(*table, { 0, r });
            // A marked row carries both a checkmark and the Ubuntu font. Every other row has
            // neither, which the paired checks prove in both directions.
            EXPECT_EQ(cell->accessoryType() == TableViewCell::Accessory::Checkmark, r == c.marked)
                << "row " << r;
            EXPECT_EQ(cell->textLabel()->font().name == QStringLiteral("Ubuntu"), r == c.marked)
                << "row " << r;
        }
        // Closing with no sender and waiting 0.31 s removes kullView before the next case opens a
        // new one.
        app->cohortPicker().closeVakoKull(nullptr);
        app->advance(0.31);
    }
}

TEST_F(Pickers, TheFirstRowStoresThePromptItself)
{
    app->setSection(QStringLiteral("setup3"));
    app->cohortPicker().showVakoKull(*buttons[QStringLiteral("bigKullButton")]);
    choose(QStringLiteral("kullTableView"), 0);
    // Row 0 is not treated as "no choice": its prompt text is stored with the same "Vako " prefix
    // as a year would be.
    EXPECT_EQ(app->member().myUser.vakoKull, QStringLiteral("Vako Velg kull"));
}

TEST_F(Pickers, SchoolAnswersFillBothListsOrLeaveTheMemberFreeToGoOn)
{
    const QString stored = QStringLiteral("Velg skole;Ås vgs");
    const struct
    {
        const char *name;
        std::optional<QByteArray> answer; // none: the request fails
        QStringList setupList;
        QStringList searchList;
        bool pickerShown;
    } cases[] = {
        { "one school", R"({"schools": [{"name": "Vang vgs"}]})", { "Velg skole", "Vang vgs" },
            { "Alle skoler", "Alle utenom min skole", "Vang vgs" }, true },
        { "null", R"({"schools": null})", { "Velg skole", "Ås vgs" },
            { "Alle skoler", "Alle utenom min skole", "Ås vgs" }, false },
        { "empty", R"({"schools": []})", { "Velg skole", "Ås vgs" },
            { "Alle skoler", "Alle utenom min skole", "Ås vgs" }, false },
        { "not JSON", "<html>", { "Velg skole", "Ås vgs" },
            { "Alle skoler", "Alle utenom min skole", "Ås vgs" }, false },
        { "failed", std::nullopt, { "Velg skole", "Ås vgs" },
            { "Alle skoler", "Alle utenom min skole", "Ås vgs" }, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The arrays and the stored list are reset on every round, because a successful answer
        // replaces all three.
        app->member().setupSchoolArray = { QStringLiteral("Velg skole"), QStringLiteral("Ås vgs") };
        app->member().schoolArray = { QStringLiteral("Alle skoler"), QStringLiteral("Alle utenom min skole"),
            QStringLiteral("Ås vgs") };
        app->prefs().setText(keys::setupSchools, stored);
        app->setSection(QStringLiteral("setup3"));
        app->schoolPicker().showSchoolView(*buttons[QStringLiteral("bigSchoolButton")]);
        app->advance(0.3);
        // While the request is open, the overlay shows "Henter skoleliste" and the picker reports
        // that it is waiting. The picker view already exists but stays below the screen.
        EXPECT_TRUE(app->findText(QStringLiteral("Henter skoleliste")));
        EXPECT_TRUE(app->schoolPicker().isWaitingForSchoolList());
        // The picker waits below the screen.
        EXPECT_EQ(app->find(QStringLiteral("schoolView"))->frame().y(), app->screen().height());

        if (c.answer)
            ASSERT_TRUE(app->answer(Endpoint::GetSchools, *c.answer));
        else
            ASSERT_TRUE(app->fail(Endpoint::GetSchools));
        app->advance(1);
        EXPECT_EQ(app->member().setupSchoolArray, c.setupList);
        EXPECT_EQ(app->member().schoolArray, c.searchList);
        EXPECT_FALSE(app->find(QStringLiteral("bigAIView")));
        EXPECT_FALSE(app->schoolPicker().isWaitingForSchoolList());
        EXPECT_EQ(bool(app->find(QStringLiteral("schoolView"))), c.pickerShown);
        // Only the answer with a school replaces both lists and the stored text, joined with ';'.
        // A null, empty, non-JSON or failed answer keeps the old arrays and the stored text, and
        // shows the "Skoleliste" alert instead of the picker.
        EXPECT_EQ(app->prefs().textValue(keys::setupSchools),
            c.pickerShown ? QStringLiteral("Velg skole;Vang vgs") : stored);
        if (c.pickerShown) {
            EXPECT_EQ(app->find(QStringLiteral("schoolView"))->frame().y(), 0);
            EXPECT_EQ(rows(QStringLiteral("schoolTable")), c.setupList);
            // The search list is stored as well, here as "Alle skoler;Alle utenom min skole;Vang
            // vgs".
            EXPECT_EQ(app->prefs().textValue(keys::schools), c.searchList.join(QLatin1Char(';')));
            app->schoolPicker().closeSchoolView(nullptr);
            app->advance(0.31);
        } else {
            EXPECT_EQ(app->alertTitles(), QStringList { QStringLiteral("Skoleliste") });
            // Dismissing the alert lets the next round start without an alert left open.
            app->pressAlertButton(QStringLiteral("OK"));
        }
    }
}

// Four known schools after the two fixed entries open the picker with no request. The next test
// shows that three are not enough. Tag 1002 marks the search-side table, and row 1 becomes the
// member's searchSchool and the button title.
TEST_F(Pickers, EnoughStoredSchoolsOpenThePickerAtOnceAndTheSearchChoiceIsTagged)
{
    app->member().schoolArray = { "Alle skoler", "Alle utenom min skole", "A", "B", "C", "D" };
    app->setSection(QStringLiteral("profile"));
    app->schoolPicker().showSchoolView(*buttons[QStringLiteral("smallSchoolButton")]);
    app->advance(0.3);
    EXPECT_EQ(app->requestCount(Endpoint::GetSchools), 0);
    EXPECT_EQ(app->find(QStringLiteral("schoolTable"))->tag(), 1002);
    choose(QStringLiteral("schoolTable"), 1);
    EXPECT_EQ(app->member().searchSchool, QStringLiteral("Alle utenom min skole"));
    EXPECT_EQ(buttons[QStringLiteral("smallSchoolButton")]->currentTitle(),
        QStringLiteral("Alle utenom min skole"));
    EXPECT_TRUE(app->member().hasUpdatedSearchPrefs);
}

// Five entries, that is three schools, still trigger a download. The answer of four schools makes
// 2 + 4 = 6 entries, and the picker then opens at y 0.
TEST_F(Pickers, ThreeKnownSchoolsStillDownloadAndTheAnswerIsApplied)
{
    app->member().schoolArray = { "Alle skoler", "Alle utenom min skole", "A", "B", "C" };
    app->setSection(QStringLiteral("profile"));
    app->schoolPicker().showSchoolView(*buttons[QStringLiteral("smallSchoolButton")]);
    ASSERT_TRUE(app->answer(Endpoint::GetSchools,
        R"({"schools": [{"name": "A"}, {"name": "B"}, {"name": "C"}, {"name": "D"}]})"));
    app->advance(1);
    EXPECT_EQ(app->member().schoolArray.size(), 6);
    EXPECT_EQ(app->find(QStringLiteral("schoolTable"))->tag(), 1002);
    EXPECT_EQ(app->find(QStringLiteral("schoolView"))->frame().y(), 0);
}

// Names containing ';', backslashes and '&' come back unchanged after a restart. The search list
// is then rebuilt from the stored setup list: its entries after the two fixed ones equal the setup
// entries after the prompt.
TEST_F(Pickers, SchoolNamesWithSemicolonsSurviveARestartAndOldStoredListsStillRead)
{
    app->setSection(QStringLiteral("setup3"));
    app->schoolPicker().showSchoolView(*buttons[QStringLiteral("bigSchoolButton")]);
    ASSERT_TRUE(app->answer(Endpoint::GetSchools,
        R"({"schools": [{"name": "Vang; Hamar"}, {"name": "C:\\skole\\"}, {"name": "Ås & Ski"}]})"));
    app->advance(1);
    const QStringList setup = { "Velg skole", "Vang; Hamar", "C:\\skole\\", "Ås & Ski" };
    EXPECT_EQ(app->member().setupSchoolArray, setup);
    app->restart();
    EXPECT_EQ(app->member().setupSchoolArray, setup);
    EXPECT_EQ(app->member().schoolArray.mid(2), setup.mid(1));

    // A list stored by an earlier version.
    app->prefs().setText(keys::setupSchools, QStringLiteral("Velg skole;Ås vgs;Vang vgs"));
    // Plain semicolon-joined text in setupSchools is still split on ';' when read back.
    app->restart();
    EXPECT_EQ(app->member().setupSchoolArray, QStringList({ "Velg skole", "Ås vgs", "Vang vgs" }));
}

TEST_F(Pickers, BusyOverlayCaptionsSpinnerAndFade)
{
    const struct
    {
        const char *asked;
        const char *shown;
    } captions[] = { { "Sjekker kode", "Sjekker kode" }, { "Henter skoleliste", "Henter skoleliste" },
        { "Laster opp...", "Laster opp" }, { "noe annet", "Laster opp" } };
    BusyOverlay &overlay = app->busyOverlay();
    for (const auto &c : captions) {
        overlay.showBigAI(QString::fromUtf8(c.asked));
        EXPECT_EQ(app->find<Label>(QStringLiteral("bigAILabel")).text(), QString::fromUtf8(c.shown));
        // A second overlay replaces the first at once.
        EXPECT_EQ(app->findAll(QStringLiteral("bigAIView")).size(), 1u);
    }
    const Ref<View> cover = app->find(QStringLiteral("bigAIView"));
    // The spinner is found by tag 100. It starts at scale 0.1 and reaches 1.0 within a second,
    // while the cover fades in to about 0.9 alpha. The label is centred at 667 / 2 - 15 = 318.5
    // and is 30 high.
    const Ref<View> spinner = cover->viewWithTag(100);
    EXPECT_EQ(spinner->transform().sx, 0.1);
    EXPECT_EQ(cover->frame(), QRectF(0, 0, 375, 667));
    EXPECT_EQ(app->find(QStringLiteral("bigAILabel"))->frame(), QRectF(0, 667 / 2.0 - 15, 375, 30));
    app->advance(1);
    EXPECT_EQ(spinner->transform().sx, 1.0);
    EXPECT_NEAR(cover->backgroundColor().alphaF(), 0.9, 0.01);
    // It takes every touch.
    EXPECT_FALSE(app->tap(buttons[QStringLiteral("bigKullButton")]));

    overlay.hideBigAI();
    // Hiding fades the overlay out: it is still present after 0.45 s and removed by 0.55 s.
    app->advance(0.45);
    EXPECT_TRUE(app->find(QStringLiteral("bigAIView")));
    app->advance(0.1);
    EXPECT_FALSE(app->find(QStringLiteral("bigAIView")));
    EXPECT_FALSE(app->find(QStringLiteral("bigAIView")));
}

} // namespace
