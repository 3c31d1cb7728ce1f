// Reading people out of vCard files, and the address book's permission and override.
#include "platform/devices/VCardAddressBook.h"
#include "platform/core/ManualClock.h"
#include "platform/devices/VCardReader.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace vk {
namespace {

TEST(VCardReaderTest, FoldedLinesQuotedPrintableNamesAndSeveralNumbers)
{
    // Covers folding with a leading space or tab, a group prefix before TEL, a uri-valued TEL
    // whose tel: scheme is dropped, and version 2.1 quoted-printable values in two charsets,
    // including a soft break at the end of FN.
    const QByteArray text = "BEGIN:VCARD\r\n"
                            "VERSION:3.0\r\n"
                            "N:Nordmann;Kari;;;\r\n"
                            "FN:Kari Nordmann\r\n"
                            "TEL;TYPE=CELL:+47 912 34\r\n"
                            " 567\r\n" // folded in the middle of the number
                            "item1.TEL;TYPE=HOME:22 12 34 56\r\n" // grouped property
                            "TEL;TYPE=WORK;VALUE=uri:tel:+47-41234567\r\n"
                            "NOTE:Ring etter\r\n\tkl. 16\r\n"
                            "END:VCARD\r\n"
                            "BEGIN:VCARD\r\n"
                            "VERSION:2.1\r\n"
                            "N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=C3=98stb=C3=B8;=C3=85se;;;\r\n"
                            "FN;CHARSET=ISO-8859-1;QUOTED-PRINTABLE:=C5se =D8stb=F8=\r\n"
                            "\r\n"
                            "END:VCARD\r\n";
    const QList<AddressBookPerson> people = VCardReader::read(text);
    ASSERT_EQ(people.size(), 2);
    EXPECT_EQ(people[0].firstName, QStringLiteral("Kari"));
    EXPECT_EQ(people[0].lastName, QStringLiteral("Nordmann"));
    // The folded CELL number is joined with the fold's leading space removed, giving one
    // continuous value.
    EXPECT_EQ(people[0].phoneNumbers,
        QStringList({ QStringLiteral("+47 912 34567"), QStringLiteral("22 12 34 56"),
            QStringLiteral("+47-41234567") }));
    EXPECT_EQ(people[1].firstName, QStringLiteral("Åse"));
    EXPECT_EQ(people[1].lastName, QStringLiteral("Østbø"));
    // The second card has no TEL lines, so its list is empty.
    EXPECT_TRUE(people[1].phoneNumbers.isEmpty());
}

TEST(VCardReaderTest, NamesFallBackToTheFormattedNameAndEscapesAreUndone)
{
    // These cards end lines with a bare LF, so the reader must accept both line endings.
    const QByteArray text = "BEGIN:VCARD\nVERSION:4.0\nFN:Hansen\\, Bilverksted\nTEL:99887766\nEND:VCARD\n"
                            "BEGIN:VCARD\nVERSION:4.0\nN:Berg\\;Dahl;Ola\\nPer;;;\nEND:VCARD\n"
                            "garbage without a colon\n"
                            "BEGIN:VCARD\nN:;;;;\nEND:VCARD\n";
    // The colon-less garbage line between cards is skipped, and the card whose N fields are all
    // empty still counts, giving three people.
    const QList<AddressBookPerson> people = VCardReader::read(text);
    ASSERT_EQ(people.size(), 3);
    // With no N property, the whole unescaped FN goes to firstName and lastName stays empty.
    EXPECT_EQ(people[0].firstName, QStringLiteral("Hansen, Bilverksted"));
    EXPECT_EQ(people[0].lastName, QString());
    EXPECT_EQ(people[0].phoneNumbers, QStringList { QStringLiteral("99887766") });
    // An escaped semicolon stays inside its name component instead of splitting it, and an escaped
    // n becomes a real newline.
    EXPECT_EQ(people[1].lastName, QStringLiteral("Berg;Dahl"));
    EXPECT_EQ(people[1].firstName, QStringLiteral("Ola\nPer"));
    EXPECT_EQ(people[2].firstName, QString());
}

class VCardAddressBookTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Each test writes a one-card book and uses its own permission file, both in a temporary
        // directory.
        settings.path = dir.filePath(QStringLiteral("contacts.vcf"));
        settings.authorizationFile = dir.filePath(QStringLiteral("contacts-permission"));
        QFile file(settings.path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("BEGIN:VCARD\nVERSION:3.0\nN:Dahl;Per;;;\nTEL:41234567\nEND:VCARD\n");
    }

    QTemporaryDir dir;
    AddressBookSettings settings;
    ManualClock clock;
};

TEST_F(VCardAddressBookTest, ReadsOnlyAfterAccessIsGrantedAndRemembersTheAnswer)
{
    VCardAddressBook book(clock, settings);
    EXPECT_EQ(book.authorizationStatus(), ContactsAuthorization::NotDetermined);
    // people() stays empty until access is granted, even though the file exists.
    EXPECT_FALSE(book.people());

    std::optional<bool> answer;
    book.requestAccess([&](bool granted) { answer = granted; });
    EXPECT_FALSE(answer) << "the answer comes later, as from the platform";
    // The answer arrives only when the clock runs its pending tasks.
    clock.runPending();
    EXPECT_EQ(answer, true);
    const auto people = book.people();
    ASSERT_TRUE(people);
    ASSERT_EQ(people->size(), 1);
    EXPECT_EQ(people->first().firstName, QStringLiteral("Per"));

    // A second book on the same settings reads Authorized back from the permission file.
    EXPECT_EQ(VCardAddressBook(clock, settings).authorizationStatus(), ContactsAuthorization::Authorized);

    // The override replaces what people() returns while the file still holds its own card.
    book.setOverride({ AddressBookPerson {
        QStringLiteral("Test"), QStringLiteral("Person"), { QStringLiteral("91234567") } } });
    ASSERT_TRUE(book.people());
    EXPECT_EQ(book.people()->first().firstName, QStringLiteral("Test"));
}

TEST_F(VCardAddressBookTest, RefusalAndAnUnreadableBookGiveNoPeople)
{
    settings.simulateDenied = true;
    VCardAddressBook refusing(clock, settings);
    std::optional<bool> answer;
    refusing.requestAccess([&](bool granted) { answer = granted; });
    clock.runPending();
    EXPECT_EQ(answer, false);
    EXPECT_EQ(refusing.authorizationStatus(), ContactsAuthorization::Denied);
    EXPECT_FALSE(refusing.people());

    QTemporaryDir other;
    // The settings are replaced by a value that points at a file which does not exist, with denial
    // switched off.
    settings = AddressBookSettings { other.filePath(QStringLiteral("missing.vcf")), false, {} };
    VCardAddressBook missing(clock, settings);
    // The empty callback must not cause trouble when the answer is delivered.
    missing.requestAccess({});
    clock.runPending();
    // Even with denial off, a missing file gives no list rather than an empty one.
    EXPECT_FALSE(missing.people());
}

} // namespace
} // namespace vk
