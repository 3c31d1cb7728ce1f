// The invitation flow: opening, reading the contacts, the service's choice, ticking, the message, sending.
#include "AppHarness.h"
#include "app/model/PreferenceKeys.h"
#include "app/model/RecordArchive.h"
#include "app/recruitment/InvitationScreen.h"
#include "app/recruitment/RecruitReminder.h"
#include "app/shell/BusyOverlay.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextView.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace vk;

namespace {

FakeAddressBook &book(AppHarness &app)
{
    return app.addressBook();
}

// A signed-in member on the main screen with five contacts in the address book.
class InvitationScenario : public ::testing::Test
{
protected:
    // The member's id "42" and own number are what the send request later carries. Tests that loop
    // call SetUp again. make_unique then replaces the previous harness, so each case starts from a
    // new app.
    void SetUp() override
    {
        MyUser user;
        user.userID = QStringLiteral("42");
        user.phoneNo = QStringLiteral("+47 912 34 567");
        app = std::make_unique<AppHarness>(AppHarness::Options {
            .signedInAs = AppHarness::SignedIn { .member = user, .reminderCounter = 3 } });
        app->advance(1);
        // The fake address book holds five people. Kari has a landline and a mobile, Øystein's
        // number has a 0047 prefix, and there are two people named Anne with different letter
        // case. These cover the normalisation and the section keys checked below.
        book(*app).setAuthorizationStatus(ContactsAuthorization::Authorized);
        book(*app).setPeople({ { "Kari", "Nordmann", { "22 12 34 56", "+47 41 23 45 67" } },
            { "Øystein", "Lie", { "0047 92004712" } }, { "anne", "", { "93 33 33 33" } },
            { "Anne", "Bakke", { "94444444" } }, { "Per", "", { "95555555" } } });
    }

    InvitationScreen &flow() { return app->invitation(); }

    // Opens the flow with the button, grants access and reads the contacts: request 1 is pending.
    void openAndRead()
    {
        // The 0.4 s and 0.6 s advances let the panel appear and the read finish before the request
        // is checked.
        ASSERT_TRUE(app->tap(QStringLiteral("mainVerveButton")));
        app->advance(0.4);
        ASSERT_TRUE(app->find(QStringLiteral("verveView")));
        ASSERT_TRUE(app->tap(QStringLiteral("giTilgangButton")));
        app->advance(0.6);
        ASSERT_TRUE(app->pending(Endpoint::Recruitment1));
    }

    void answerNumbers(const QJsonValue &data)
    {
        // An undefined data leaves the "data" key out entirely; this is the "no data" case. Any
        // other value, including an empty string or an array, is sent as "data".
        QJsonObject answer;
        if (!data.isUndefined())
            answer.insert(QStringLiteral("data"), data);
        ASSERT_TRUE(app->answer(Endpoint::Recruitment1, QJsonDocument(answer).toJson()));
        app->advance(0.4);
    }

    bool tick(int section, int row)
    {
        // The row is scrolled into view first, so that visibleCell gives a cell for the tap to
        // land on.
        const auto table = std::dynamic_pointer_cast<TableView>(app->find(QStringLiteral("contactsTable")));
        table->scrollToRow({ section, row }, false);
        return app->tap(table->visibleCell({ section, row }));
    }

    // Ticks the first row, opens the message panel and puts the text in the editor.
    void writeMessage(const QString &text)
    {
        // A row is ticked first because "Neste" with nothing ticked raises "Ingen venner valgt"
        // instead of opening the panel. onTextChanged is called by hand after setText so that the
        // character counter in the title updates.
        ASSERT_TRUE(tick(0, 0));
        ASSERT_TRUE(app->tap(QStringLiteral("nesteButton")));
        app->advance(0.7);
        ASSERT_TRUE(app->find(QStringLiteral("greetingText")));
        app->find<TextView>(QStringLiteral("greetingText")).setText(text);
        app->find<TextView>(QStringLiteral("greetingText")).onTextChanged();
    }

    std::unique_ptr<AppHarness> app;
};

TEST_F(InvitationScenario, TheServiceChoosesWhomTheMemberMayInvite)
{
    openAndRead();
    // All five people send one number each. Kari's landline is dropped, her mobile becomes
    // 41234567, and "0047 92004712" loses its prefix. The order matches sorting the first names by
    // character code: "Anne", "Kari", "Per", "anne", then "Øystein".
    EXPECT_EQ(app->pending(Endpoint::Recruitment1)->field("numbers"),
        "94444444,41234567,95555555,93333333,92004712");
    EXPECT_EQ(app->pending(Endpoint::Recruitment1)->queryValue("userid"), "42");
    // Only the two numbers the service returns become rows: "anne" (93333333) under section "a"
    // and Øystein (92004712) under "Ø". Section 1, row 0 is therefore Øystein.
    answerNumbers(QStringLiteral("92004712,93333333"));
    EXPECT_EQ(flow().page(), 2);
    EXPECT_EQ(flow().contacts().list().sectionKeys(), QStringList({ "a", "Ø" }));
    EXPECT_EQ(app->find<TableView>(QStringLiteral("contactsTable")).sectionCount(), 2);

    // The ring at the row's right end is empty until the row is ticked, then it holds a tick.
    const auto ring = [this](int section) {
        // The ring is the image view 30 wide inside the cell's content view. The lambda returns
        // its image name, or an empty string when no such view exists.
        for (const Ref<View> &view : app->find<TableView>(QStringLiteral("contactsTable"))
                                         .visibleCell({ section, 0 })
                                         ->contentView()
                                         ->subviews()) {
            if (auto *picture = dynamic_cast<ImageView *>(view.get());
                picture && picture->frame().width() == 30)
                return picture->image().name();
        }
        return QString();
    };
    EXPECT_EQ(ring(1), "matchprofilecircle.png");
    // Ticking Øystein's row puts the count in the title and swaps the ring image. It adds no
    // accessory mark.
    ASSERT_TRUE(tick(1, 0));
    EXPECT_EQ(app->find<Label>(QStringLiteral("verveTitleLabel")).text(), "Verve venner (1)");
    EXPECT_EQ(ring(1), "checkmarkcircle.png");
    EXPECT_EQ(app->find<TableView>(QStringLiteral("contactsTable")).visibleCell({ 1, 0 })->accessoryType(),
        TableViewCell::Accessory::None)
        << "no second mark on top of the ring";
    EXPECT_EQ(ring(0), "matchprofilecircle.png") << "the other row stays unticked";
    // A second tap unticks the row. At zero the title drops the count entirely instead of showing
    // "(0)".
    ASSERT_TRUE(tick(1, 0));
    EXPECT_EQ(app->find<Label>(QStringLiteral("verveTitleLabel")).text(), "Verve venner");
    EXPECT_EQ(ring(1), "matchprofilecircle.png");
}

TEST_F(InvitationScenario, AnswersWithoutInvitableContacts)
{
    // An empty string still leads to page 2, with an empty table. A missing "data", a non-text
    // "data", or a failed request each raise an alert and close the flow. The title is "Noe gikk
    // galt" only for the failure.
    struct Case
    {
        const char *what;
        QJsonValue data;
        bool failed;
        const char *alert; // title, or empty when page 3 shows an empty table
    };
    const Case cases[] = {
        { "data empty", QString(), false, "" },
        { "no data", QJsonValue::Undefined, false, "Ingen kvalifiserte kontakter" },
        { "data not text", QJsonArray(), false, "Ingen kvalifiserte kontakter" },
        { "request failed", QJsonValue::Undefined, true, "Noe gikk galt" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // SetUp is called again so that each case starts from a new harness.
        SetUp();
        openAndRead();
        if (c.failed) {
            ASSERT_TRUE(app->fail(Endpoint::Recruitment1));
            app->advance(0.4);
        } else {
            answerNumbers(c.data);
        }
        if (QByteArray(c.alert).isEmpty()) {
            EXPECT_EQ(flow().page(), 2);
            EXPECT_EQ(app->find<TableView>(QStringLiteral("contactsTable")).sectionCount(), 0);
            ASSERT_TRUE(app->tap(QStringLiteral("nesteButton")));
            EXPECT_TRUE(app->alert(QStringLiteral("Ingen venner valgt")));
        } else {
            EXPECT_TRUE(app->alert(QString::fromUtf8(c.alert)));
            // The 0.4 s advance lets the flow close after the alert.
            app->advance(0.4);
            EXPECT_FALSE(app->find(QStringLiteral("verveView")));
        }
    }
}

TEST_F(InvitationScenario, TheMessagePanelCountsAndChecksTheText)
{
    openAndRead();
    answerNumbers(QStringLiteral("41234567,92004712"));
    // The title shows the characters left from 160: 160 characters gives "(0)" and 161 gives
    // "(-1)". Fullfør with too long a text raises an alert with OK and keeps the panel open.
    writeMessage(QString(160, u'a'));
    EXPECT_EQ(app->find<Label>(QStringLiteral("greetingTitleLabel")).text(), "Din melding (0)");
    app->find<TextView>(QStringLiteral("greetingText")).setText(QString(161, u'a'));
    app->find<TextView>(QStringLiteral("greetingText")).onTextChanged();
    EXPECT_EQ(app->find<Label>(QStringLiteral("greetingTitleLabel")).text(), "Din melding (-1)");
    ASSERT_TRUE(app->tap(QStringLiteral("fullforButton")));
    EXPECT_TRUE(app->pressAlertButton(QStringLiteral("OK")));
    EXPECT_TRUE(app->find(QStringLiteral("greetingText"))); // the panel stays

    // onTextChanged is not called here, so the check at Fullfør reads the editor's text itself.
    // The alert lists the unsendable characters separated by a space, and no send request is made.
    app->find<TextView>(QStringLiteral("greetingText")).setText(QStringLiteral("Bli med 😀 på Vakonett ✓"));
    ASSERT_TRUE(app->tap(QStringLiteral("fullforButton")));
    const Ref<AlertView> alert = app->alert(QStringLiteral("Tegn som ikke kan sendes"));
    ASSERT_TRUE(alert);
    EXPECT_TRUE(alert->message().contains(QStringLiteral("😀 ✓")));
    EXPECT_FALSE(app->pending(Endpoint::Recruitment2));
    EXPECT_TRUE(app->pressAlertButton(QStringLiteral("OK")));

    // Going back closes the panel but keeps the tick made in writeMessage.
    ASSERT_TRUE(app->tap(QStringLiteral("tilbakeButton")));
    app->advance(0.4);
    EXPECT_FALSE(app->find(QStringLiteral("greetingText")));
    EXPECT_EQ(flow().contacts().list().checkedCount(), 1);
}

TEST_F(InvitationScenario, SendingAndItsOutcomes)
{
    struct Case
    {
        const char *answer; // null: the request fails
        const char *alertTitle;
    };
    const Case cases[] = {
        { "ok: Success", "Takk!" },
        { "Feil", "Noe gikk galt" },
        { nullptr, "Noe gikk galt" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answer ? c.answer : "failed");
        SetUp();
        // The loop answers every pending texts request until none is left. This sets the success
        // title the first case expects. Only "ok: Success" is expected to give "Takk!"; any other
        // body, or a failed request, gives "Noe gikk galt".
        QJsonObject texts { { "alertBoxTitleDefault", "Takk!" },
            { "alertBoxTextDefault", "Invitasjonene er sendt." } };
        while (app->answer(Endpoint::GetRecruitmentTexts, QJsonDocument(texts).toJson())) { }
        openAndRead();
        answerNumbers(QStringLiteral("41234567,92004712"));
        writeMessage(QStringLiteral("Hei på deg!\nBli med"));
        ASSERT_TRUE(app->tap(QStringLiteral("fullforButton")));
        const auto request = app->pending(Endpoint::Recruitment2);
        ASSERT_TRUE(request);
        // "phone" is the member's number normalised from "+47 912 34 567". "numbers" holds only
        // the ticked row: section 0, row 0 is Kari, 41234567.
        EXPECT_EQ(request->queryValue("phone"), "91234567");
        EXPECT_EQ(request->queryValue("numbers"), "41234567");
        // The message is encoded with one byte per character: "å" becomes %E5, as in Latin-1,
        // rather than a UTF-8 pair. The newline becomes %0A, "!" becomes %21 and each space %20.
        EXPECT_TRUE(request->request.url.toString(QUrl::FullyEncoded)
                        .endsWith("sms_message=Hei%20p%E5%20deg%21%0ABli%20med"))
            << request->request.url.toString(QUrl::FullyEncoded).toStdString();
        // The busy overlay stays up while the send request is pending. After the answer and a
        // second of clock time, both it and the flow are gone.
        EXPECT_TRUE(app->find(QStringLiteral("bigAIView")));
        if (c.answer)
            ASSERT_TRUE(app->answer(Endpoint::Recruitment2, c.answer));
        else
            ASSERT_TRUE(app->fail(Endpoint::Recruitment2));
        app->advance(1);
        EXPECT_FALSE(app->find(QStringLiteral("bigAIView")));
        EXPECT_FALSE(app->find(QStringLiteral("verveView")));
        EXPECT_TRUE(app->alert(QString::fromUtf8(c.alertTitle)));
    }
}

TEST_F(InvitationScenario, AnOwnNumberThatIsNoMobileNumberClosesTheFlow)
{
    // A landline own number makes Fullfør refuse with an alert, and no send request goes out. The
    // flow then closes 0.4 s later.
    app->member().myUser.phoneNo = QStringLiteral("22 12 34 56");
    openAndRead();
    answerNumbers(QStringLiteral("41234567"));
    writeMessage(QStringLiteral("Hei"));
    ASSERT_TRUE(app->tap(QStringLiteral("fullforButton")));
    EXPECT_TRUE(app->alert(QStringLiteral("Ugyldig telefonnummer")));
    EXPECT_FALSE(app->pending(Endpoint::Recruitment2));
    app->advance(0.4);
    EXPECT_FALSE(app->find(QStringLiteral("verveView")));
}

TEST_F(InvitationScenario, OpeningRules)
{
    // The button opens the flow from another section and puts the section back.
    app->setSection(QStringLiteral("musikk"));
    // While the flow is open, the stored last section reads "verving" even though the shown
    // section stays "musikk". Closing the flow writes "musikk" back.
    ASSERT_TRUE(app->tap(QStringLiteral("mainVerveButton")));
    EXPECT_TRUE(app->find(QStringLiteral("verveView")));
    EXPECT_EQ(app->section(), "musikk");
    EXPECT_EQ(app->prefs().textValue(keys::lastSection), "verving");
    ASSERT_TRUE(app->tap(QStringLiteral("verveCloseButton")));
    app->advance(0.4);
    EXPECT_FALSE(app->find(QStringLiteral("verveView")));
    EXPECT_EQ(app->prefs().textValue(keys::lastSection), "musikk");

    // An automatic opening away from "home" opens nothing; offline tells why.
    flow().startVerving();
    // The section is still "musikk" here, so the automatic start does nothing. At "home" with the
    // session unreachable, it shows the offline alert instead of the flow.
    EXPECT_FALSE(app->find(QStringLiteral("verveView")));
    app->setSection(QStringLiteral("home"));
    app->session().isReachable = false;
    flow().startVerving();
    EXPECT_FALSE(app->find(QStringLiteral("verveView")));
    EXPECT_TRUE(app->alert(QStringLiteral("Ingen internettilkobling")));
}

TEST_F(InvitationScenario, ThePromptsCancelButton)
{
    struct Case
    {
        int counter;
        const char *cancel; // empty: no prompt
    };
    const Case cases[] = { { 0, "Ikke nå" }, { 1, "Ikke nå" }, { 5, " Ikke nå " }, { 50, "Ikke nå" },
        { 100, " Ikke nå " }, { 3, "" } };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.counter);
        SetUp();
        app->member().verveCounter = c.counter;
        app->recruitReminder().askToVerve();
        const Ref<AlertView> alert = app->alert(QStringLiteral("Verve venner"));
        EXPECT_EQ(bool(alert), !QByteArray(c.cancel).isEmpty());
        if (alert) {
            EXPECT_TRUE(app->pressAlertButton(QString::fromUtf8(c.cancel)));
        }
    }
}

} // namespace
