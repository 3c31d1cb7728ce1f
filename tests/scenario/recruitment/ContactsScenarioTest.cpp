// Access to the address book, reading it, the limit alert and the member's own number.
#include "AppHarness.h"
#include "app/recruitment/Contacts.h"
#include "app/recruitment/InvitationScreen.h"

#include <gtest/gtest.h>

using namespace vk;

namespace {

// The harness's address book.
FakeAddressBook &book(AppHarness &app)
{
    return app.addressBook();
}

// Each test gets a fresh harness from AppHarness's default options. contacts() reaches the
// Contacts object through the invitation screen, so every read goes through the same path the flow
// uses.
class ContactsScenario : public ::testing::Test
{
protected:
    Contacts &contacts() { return app.invitation().contacts(); }

    AppHarness app;
};

TEST_F(ContactsScenario, AccessByTheAddressBooksStatus)
{
    // The fields are: the address book status before the call, the answer the fake gives if it is
    // asked, whether the continuation runs, the start of the alert message, and how many times
    // access is requested. Only NotDetermined leads to a request. Denied and Restricted are
    // refused without asking, even though their fake answer is true.
    struct Case
    {
        const char *what;
        ContactsAuthorization status;
        bool answer;
        bool continues;
        const char *messageStart; // of the "Tilgang til kontakter" alert, empty when none
        int requests;
    };
    const Case cases[] = {
        { "granted earlier", ContactsAuthorization::Authorized, false, true, "", 0 },
        { "asked, granted", ContactsAuthorization::NotDetermined, true, true, "", 1 },
        { "asked, refused", ContactsAuthorization::NotDetermined, false, false, "Appen må få tilgang", 1 },
        { "refused earlier", ContactsAuthorization::Denied, true, false, "Det kan se ut som om", 0 },
        { "restricted", ContactsAuthorization::Restricted, true, false, "Det kan se ut som om", 0 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case builds its own harness, so alerts and request counts from an earlier case
        // never carry over. The fixture's app is not used in this test.
        AppHarness run;
        book(run).setAuthorizationStatus(c.status);
        book(run).setAccessAnswer(c.answer);
        bool continued = false;
        run.invitation().contacts().askForContactsPermission([&] { continued = true; });
        EXPECT_EQ(continued, c.continues);
        EXPECT_EQ(book(run).requestCount(), c.requests);
        const Ref<AlertView> alert = run.alert(QStringLiteral("Tilgang til kontakter"));
        // An empty messageStart is the marker for "no alert expected".
        if (QByteArray(c.messageStart).isEmpty()) {
            EXPECT_FALSE(alert);
        } else {
            ASSERT_TRUE(alert);
            EXPECT_TRUE(alert->message().startsWith(QString::fromUtf8(c.messageStart)))
                << alert->message().toStdString();
            // Pressing OK also checks that the alert offers that button.
            EXPECT_TRUE(run.pressAlertButton(QStringLiteral("OK")));
        }
    }
}

// Of Kari's and Ola's three numbers, only "+47 41 23 45 67" is expected to qualify. It is stored
// as the eight digits "41234567", without the country code or spaces. "22 12 34 56" and the +46
// number are left out, so the list holds one person.
TEST_F(ContactsScenario, ReadingReplacesTheListOrTellsWhyNot)
{
    book(app).setAuthorizationStatus(ContactsAuthorization::Authorized);
    book(app).setPeople({ { "Kari", "Nordmann", { "22 12 34 56", "+47 41 23 45 67" } },
        { "Ola", "", { "+46 70 123 45 67" } } });
    EXPECT_EQ(contacts().getPhoneNos(), Contacts::Reading::Read);
    ASSERT_EQ(contacts().list().people().size(), 1);
    EXPECT_EQ(contacts().list().people().front().phoneNo, "41234567");

    // A second read replaces the list rather than adding to it. With no qualifying number it
    // reports NoneQualify and leaves the list empty.
    book(app).setPeople({ { "Ola", "", { "22 12 34 56" } } });
    EXPECT_EQ(contacts().getPhoneNos(), Contacts::Reading::NoneQualify);
    EXPECT_TRUE(contacts().list().isEmpty());

    book(app).setUnreadable(true);
    EXPECT_EQ(contacts().getPhoneNos(), Contacts::Reading::Unreadable);

    contacts().showNoneQualify();
    const Ref<AlertView> alert = app.alert(QStringLiteral("Ingen kvalifiserte kontakter"));
    ASSERT_TRUE(alert);
    EXPECT_EQ(
        alert->message(), "Vi kunne ikke finne noen kontakter med gyldige mobilnumre i kontaktlisten din.");
}

TEST_F(ContactsScenario, TheHundredthTickIsTheLastAndATickedRowCanStillBeUnticked)
{
    QList<AddressBookPerson> people;
    // This builds 101 people, padded to three digits: i = 7 gives "Venn007" with number
    // "40000007". The last one, row 100, is the 101st.
    for (int i = 0; i < 101; ++i)
        people.append({ QStringLiteral("Venn%1").arg(i, 3, 10, QLatin1Char('0')), {},
            { QString::number(40000000 + i) } });
    book(app).setAuthorizationStatus(ContactsAuthorization::Authorized);
    book(app).setPeople(people);
    ASSERT_EQ(contacts().getPhoneNos(), Contacts::Reading::Read);
    // Ticking rows 0 to 99 fills the limit of 100 without raising any alert.
    for (int row = 0; row < 100; ++row)
        ASSERT_TRUE(contacts().didSelect(0, row));
    EXPECT_TRUE(app.alertTitles().isEmpty());

    // The 101st tick is refused: didSelect returns false and the "Maks 100" alert is shown.
    EXPECT_FALSE(contacts().didSelect(0, 100));
    const Ref<AlertView> alert = app.alert(QStringLiteral("Maks 100 kontakter"));
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), "Du kan invitere maks 100 kontakter pr. verving");
    EXPECT_TRUE(app.pressAlertButton(QStringLiteral("OK")));

    // Row 0 is already ticked, so at the limit this tap unticks it. The count drops to 99 and
    // shows in the title.
    EXPECT_TRUE(contacts().didSelect(0, 0));
    EXPECT_TRUE(app.alertTitles().isEmpty());
    EXPECT_EQ(contacts().list().title(), "Verve venner (99)");
}

TEST_F(ContactsScenario, TheOwnNumberIsNormalisedOrRefused)
{
    // Each case gives the number on file, whether checkOwnNumber accepts it, and what
    // myUser.phoneNo holds afterwards. The check writes the normalised number back: "+47 912 34
    // 567" becomes "91234567". A rejected "22 12 34 56" stays as it was.
    struct Case
    {
        const char *onFile;
        bool accepted;
        const char *held;
    };
    const Case cases[] = {
        { "+47 912 34 567", true, "91234567" },
        { "92004712", true, "92004712" },
        { "+46 70 123 45 67", false, "46701234567" }, // a mobile-looking number is kept normalised
        { "22 12 34 56", false, "22 12 34 56" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.onFile);
        AppHarness run;
        run.member().myUser.phoneNo = QString::fromUtf8(c.onFile);
        EXPECT_EQ(run.invitation().contacts().checkOwnNumber(), c.accepted);
        EXPECT_EQ(run.member().myUser.phoneNo, QString::fromUtf8(c.held));
        const Ref<AlertView> alert = run.alert(QStringLiteral("Ugyldig telefonnummer"));
        // The "Ugyldig telefonnummer" alert appears exactly when the number is refused. Its
        // message quotes the held value in parentheses, for example "(46701234567)".
        EXPECT_EQ(bool(alert), !c.accepted);
        if (alert) {
            EXPECT_TRUE(alert->message().contains(QStringLiteral("(%1)").arg(QString::fromUtf8(c.held))));
        }
    }
}

} // namespace
