// New recruits: the hourly check, the news screen and its texts, marking recruits shown, the history.
#include "app/recruitment/RecruitHistory.h"
#include "AppHarness.h"
#include "app/model/PreferenceKeys.h"
#include "app/model/RecordArchive.h"
#include "app/recruitment/CampaignTexts.h"
#include "app/recruitment/InvitationScreen.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextView.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>
#include <gtest/gtest.h>

using namespace vk;

namespace {

// This is the HTTP path that GetRecruitments requests go to. respondTo and failNext use it to
// queue the next reply or failure.
const QString kCheckPath = QStringLiteral("/php/getRecruitments.php");

QByteArray answer(const QStringList &newNames, int total, const QStringList &allNames = {})
{
    // New recruits are numbered from 7 and the full history from 1. Each entry is wrapped in its
    // own "data" object and carries the last name "Hansen". firstId is a copy, so each call
    // numbers its own list: answer({"Siri", "Jonas"}, 20) gives ids 7 and 8.
    const auto list = [](const QStringList &names, int firstId) {
        QJsonArray array;
        for (const QString &name : names)
            array.append(QJsonObject { { "data",
                QJsonObject { { "recruitment_ok_id", QString::number(firstId++) },
                    { "recruit_first_name", name }, { "recruit_last_name", "Hansen" } } } });
        return array;
    };
    return QJsonDocument(QJsonObject { { "data", list(newNames, 7) }, { "data_all", list(allNames, 1) },
                             { "recruitments_total_count", QString::number(total) } })
        .toJson();
}

// A signed-in member on the main screen for a second; the first check is due 29 s later.
class RecruitScenario : public ::testing::Test
{
protected:
    void SetUp() override
    {
        app = std::make_unique<AppHarness>(
            AppHarness::Options { .signedInAs = AppHarness::SignedIn { .reminderCounter = 3 } });
        app->advance(1);
        // The texts reply sets the prize threshold to 20 and the prize text used by the news
        // screen. The loop answers every pending texts request.
        QJsonObject texts { { "minimumReqDefault", 20 },
            { "successMsgDefault", "Du har vunnet vervepremien!" } };
        while (app->answer(Endpoint::GetRecruitmentTexts, QJsonDocument(texts).toJson())) { }
    }

    RecruitHistory &history() { return app->recruitHistory(); }
    // Runs the clock to just before and then to the moment `seconds` from now: one check, at that moment.
    void expectCheckAfter(double seconds, const QByteArray &reply)
    {
        // The reply is queued only after the first advance. So it is served to the request made at
        // the due moment, and the count shows no request arrived a second earlier.
        const int before = app->requestCount(Endpoint::GetRecruitments);
        app->advance(seconds - 1);
        EXPECT_EQ(app->requestCount(Endpoint::GetRecruitments), before);
        app->http().respondTo(kCheckPath, reply);
        app->advance(1);
        EXPECT_EQ(app->requestCount(Endpoint::GetRecruitments), before + 1);
    }

    std::unique_ptr<AppHarness> app;
};

TEST(RecruitNews, TextByNewRecruitsTotalAndThreshold)
{
    struct Case
    {
        qsizetype n;
        int total;
        int required;
        const char *text;
    };
    // The fields are: new recruits, total recruits, the threshold, and the expected text. "person"
    // is used for 1 and "personer" otherwise. Below the threshold the text gives threshold minus
    // total: 20 − 3 = 17, and 20 − 2 = 18, even when total is below the new count. A total that
    // reaches the threshold, including 0 against 0, gives the prize text.
    const Case cases[] = {
        { 1, 3, 20,
            "Flott! Du har vervet 1 person siden sist sjekk!\nNå gjenstår bare 17 stk. før du vinner "
            "vervepremien" },
        { 2, 20, 20, "Flott! Du har vervet 2 personer siden sist sjekk!\nPremie!" },
        { 1, 25, 20, "Flott! Du har vervet 1 person siden sist sjekk!\nPremie!" },
        { 3, 2, 20,
            "Flott! Du har vervet 3 personer siden sist sjekk!\nNå gjenstår bare 18 stk. før du vinner "
            "vervepremien" },
        { 1, 0, 0, "Flott! Du har vervet 1 person siden sist sjekk!\nPremie!" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(RecruitHistory::newsText(c.n, c.total, c.required, "Premie!"), QString::fromUtf8(c.text));
}

TEST_F(RecruitScenario, NothingNewMeansTheNextCheckInAnHour)
{
    // The first check comes 29 s after SetUp, 30 s after the main screen. With nothing new no
    // screen opens, and the next check follows one kCheckInterval later.
    expectCheckAfter(29, answer({}, 4));
    EXPECT_FALSE(app->find(QStringLiteral("recruitView")));
    expectCheckAfter(RecruitHistory::kCheckInterval, answer({}, 4));
}

TEST_F(RecruitScenario, AFailedCheckIsFollowedByAnotherAnHourLater)
{
    // No reply is queued, so this first check fails. The next is still due a full interval later.
    app->advance(29); // 30 s after the main screen, no answer ready: the check fails
    EXPECT_EQ(app->requestCount(Endpoint::GetRecruitments), 1);
    expectCheckAfter(RecruitHistory::kCheckInterval, answer({}, 0));
}

TEST_F(RecruitScenario, NewRecruitsAreShownReportedAndMarkedShown)
{
    // The clock is fixed so that the "date" field of the saved message can be compared exactly.
    app->platform().currentTime
        = [] { return QDateTime(QDate(2026, 6, 1), QTime(10, 20, 30), QTimeZone::utc()); };
    expectCheckAfter(29, answer({ "Siri", "Jonas" }, 20));
    app->advance(0.4);
    ASSERT_TRUE(app->find(QStringLiteral("recruitView")));
    EXPECT_EQ(app->find<View>(QStringLiteral("recruitView")).frame().y(), 0);
    const auto news = std::dynamic_pointer_cast<TextView>(app->find(QStringLiteral("recruitNewsText")));
    ASSERT_TRUE(news);
    // A total of 20 meets the threshold of 20, so the second line is the prize text from SetUp.
    EXPECT_EQ(news->text(), "Flott! Du har vervet 2 personer siden sist sjekk!\nDu har vunnet vervepremien!");
    EXPECT_TRUE(app->findText(QStringLiteral("Siri Hansen")));

    const auto saved = app->pending(Endpoint::SaveRecMessage);
    ASSERT_TRUE(saved);
    // The saved message joins the two lines with no newline between them.
    EXPECT_EQ(saved->queryValue("message"),
        "Flott! Du har vervet 2 personer siden sist sjekk!Du har vunnet vervepremien!");
    EXPECT_EQ(saved->queryValue("date"), "2026-06-01 10:20:30 +0000");

    // No hourly check while the screen is up.
    app->advance(RecruitHistory::kCheckInterval + 10);
    // The count is still 1 after more than an interval: no check runs while the news screen is up.
    EXPECT_EQ(app->requestCount(Endpoint::GetRecruitments), 1);

    ASSERT_TRUE(app->tap(QStringLiteral("recruitCloseButton")));
    app->advance(0.4);
    EXPECT_FALSE(app->find(QStringLiteral("recruitView")));
    const auto shown = app->pending(Endpoint::SetShownRecruitments);
    ASSERT_TRUE(shown);
    // Closing reports ids 7 and 8, the new recruits from the answer. isShowingRecruitments stays
    // true until that request ends, and a failure clears it too.
    EXPECT_EQ(shown->queryValue("recruitment_ok_ids"), "7,8");
    EXPECT_TRUE(history().isShowingRecruitments());
    ASSERT_TRUE(app->fail(Endpoint::SetShownRecruitments));
    EXPECT_FALSE(history().isShowingRecruitments());
    // The next check is due kAfterNewsInterval after the close tap. 0.4 s of that has already
    // passed in the advance after the tap.
    expectCheckAfter(RecruitHistory::kAfterNewsInterval - 0.4, answer({}, 20));
}

TEST_F(RecruitScenario, TheSideMenuClosesBehindTheHistoryAndTheRecruitmentScreen)
{
    ASSERT_TRUE(app->tapSideMenuEntry(QStringLiteral("Din verveoversikt")));
    app->advance(0.3);
    // The menu closes behind the history only once it is in place: still open at 0.3 s, gone by
    // 0.5 s.
    EXPECT_TRUE(app->find(QStringLiteral("bigSideMenuButton"))) << "open until the history is in place";
    app->advance(0.2);
    EXPECT_FALSE(app->find(QStringLiteral("bigSideMenuButton")));
    ASSERT_TRUE(app->tap(QStringLiteral("verveOversiktBackArea")));
    app->advance(0.5);

    ASSERT_TRUE(app->tap(QStringLiteral("sideMenuButton")));
    app->advance(0.5);
    ASSERT_TRUE(app->find(QStringLiteral("bigSideMenuButton")));
    // Starting the flow with the menu open shows the flow and closes the menu.
    app->invitation().doStartVerving();
    app->advance(0.5);
    EXPECT_TRUE(app->find(QStringLiteral("verveView")));
    EXPECT_FALSE(app->find(QStringLiteral("bigSideMenuButton")));
}

TEST_F(RecruitScenario, TheHistoryListsEveryRecruitOrSaysThereAreNone)
{
    // Only "data_all" is filled, so the history gets two rows and no news screen or alert appears.
    app->http().respondTo(kCheckPath, answer({}, 2, { "Siri", "Jonas" }));
    ASSERT_TRUE(app->tapSideMenuEntry(QStringLiteral("Din verveoversikt")));
    app->advance(0.5);
    EXPECT_EQ(app->section(), "verveOversikt");
    ASSERT_TRUE(app->find(QStringLiteral("vervingerTable")));
    EXPECT_EQ(app->find<TableView>(QStringLiteral("vervingerTable")).rowCount(0), 2);
    EXPECT_TRUE(app->alertTitles().isEmpty());

    app->http().respondTo(kCheckPath, answer({}, 0));
    // A total of 0 empties the table and raises "Ingen vervinger". A failed refresh afterwards
    // must still stop the refresh indicator.
    history().updateRecruitmentsHistory(); // the pull to refresh
    EXPECT_TRUE(app->alert(QStringLiteral("Ingen vervinger")));
    EXPECT_EQ(app->find<TableView>(QStringLiteral("vervingerTable")).rowCount(0), 0);

    app->http().failNext(kCheckPath);
    history().updateRecruitmentsHistory();
    EXPECT_FALSE(app->find<TableView>(QStringLiteral("vervingerTable")).isRefreshing());

    ASSERT_TRUE(app->pressAlertButton(QStringLiteral("OK"))); // "Ingen vervinger" is still up
    ASSERT_TRUE(app->tap(QStringLiteral("verveOversiktBackArea")));
    app->advance(0.5);
    EXPECT_FALSE(app->find(QStringLiteral("verveOversiktView")));
    // Leaving the history returns to the "home" section.
    EXPECT_EQ(app->section(), "home");
}

} // namespace
