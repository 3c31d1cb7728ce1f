// Mobile numbers and the invitable contacts: normalising, keeping, sorting, the index and the ticks.
#include "app/recruitment/ContactList.h"
#include "app/recruitment/PhoneNumbers.h"

#include <gtest/gtest.h>

namespace vk {
namespace {

AddressBookPerson entry(const QString &first, const QString &last, const QStringList &numbers)
{
    return AddressBookPerson { first, last, numbers };
}

TEST(PhoneNumbers, NormalisesAndTestsNumbers)
{
    struct Case
    {
        const char *stored;
        const char *digits;
        bool mobile;
        bool valid;
    };
    const Case cases[] = {
        { "+47 912 34 567", "91234567", true, true },
        { "0047 91234567", "91234567", true, true },
        { "+ 47 912 34 567", "4791234567", true, false }, // the space hides the code
        { "92004712", "92004712", true, true }, // 0047 inside the number is part of it
        { "920 04 712", "92004712", true, true },
        { "412+4799", "4124799", true, false }, // +47 inside the number is part of it
        { " (+47) 412-34.567", "41234567", true, true },
        { "22 12 34 56", "22123456", false, false },
        { "+46 70 123 45 67", "46701234567", true, false },
        { "9123", "9123", false, false },
        { "mobil: 4 1 2 3 4 5 6 7", "41234567", true, true },
        { "", "", false, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored);
        const QString digits = PhoneNumbers::normalise(QString::fromUtf8(c.stored));
        EXPECT_EQ(digits, QString::fromUtf8(c.digits));
        EXPECT_EQ(PhoneNumbers::isMobile(digits), c.mobile);
        EXPECT_EQ(PhoneNumbers::isValidMobile(digits), c.valid);
    }
}

TEST(PhoneNumbers, NumberListJoinsInOrder)
{
    EXPECT_EQ(PhoneNumbers::numberList({}), QString());
    const QList<Person> people { { "Kari", "", "91234567", false }, { "Ola", "", "+4741234567", true } };
    EXPECT_EQ(PhoneNumbers::numberList(people), QStringLiteral("91234567,004741234567"));
}

TEST(ContactList, KeepsContactsByTheirFirstMobileNumberAndAName)
{
    struct Case
    {
        AddressBookPerson person;
        const char *listedAs; // "first|last|number", or empty when dropped
    };
    const Case cases[] = {
        { entry("Kari", "Nordmann", { "22 12 34 56", "+47 41 23 45 67" }), "Kari|Nordmann|41234567" },
        { entry("Sven", "", { "+46 70 123 45 67", "912 34 567" }), "" }, // first 4-or-9 value too long
        { entry("Lise", "", { "92004712" }), "Lise||92004712" },
        { entry("Per", "", { "9123", "98765432" }), "Per||98765432" }, // under five digits: skipped
        { entry("", "Hansen", { "93456789" }), "Hansen||93456789" },
        { entry("", "", { "94567890" }), "" },
        { entry("Tor", "Berg", {}), "" },
        { entry("Eva", "", { "22 33 44 55" }), "" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE((c.person.firstName + u'/' + c.person.lastName).toStdString());
        const ContactList list({ c.person });
        if (QByteArray(c.listedAs).isEmpty()) {
            EXPECT_TRUE(list.isEmpty());
            continue;
        }
        ASSERT_EQ(list.people().size(), 1);
        const Person &p = list.people().front();
        EXPECT_EQ(p.firstName + u'|' + p.lastName + u'|' + p.phoneNo, QString::fromUtf8(c.listedAs));
        EXPECT_FALSE(p.checked);
    }
}

TEST(ContactList, SortsByCodeUnitAndOrdersSectionsTheNorwegianWay)
{
    const ContactList list({ entry("Øyvind", "", { "91111111" }), entry("anne", "", { "92222222" }),
        entry("Zara", "", { "93333333" }), entry("Åse", "", { "94444444" }),
        entry("Anne", "", { "95555555" }), entry("Ærlig", "", { "96666666" }),
        entry("Bjørn", "", { "97777777" }), entry("Anders", "", { "98888888" }),
        entry("Anne", "", { "95555555" }) }); // listed twice in the book: twice here

    QStringList names;
    for (const Person &p : list.people())
        names << p.firstName;
    EXPECT_EQ(names,
        QStringList(
            { "Anders", "Anne", "Anne", "Bjørn", "Zara", "anne", "Åse", "Ærlig", "Øyvind" })); // by code unit

    EXPECT_EQ(list.sectionKeys(), QStringList({ "A", "a", "B", "Z", "Æ", "Ø", "Å" }));
    ASSERT_EQ(list.rowCount(0), 3);
    EXPECT_EQ(list.contact(0, 0).firstName, "Anders");
    EXPECT_EQ(list.contact(1, 0).firstName, "anne");
    EXPECT_EQ(list.rowCount(7), 0);
}

TEST(ContactList, AFirstNameOutsideTheBasicPlaneIsListedAndCanBeTicked)
{
    ContactList list({ entry(QString::fromUtf8("😀Glad"), "", { "91234567" }) });
    ASSERT_EQ(list.sectionKeys(), QStringList({ QString::fromUtf8("😀") }));
    EXPECT_TRUE(list.toggle(0, 0));
    EXPECT_EQ(list.title(), "Verve venner (1)");
}

TEST(ContactList, TicksUpToTheLimitAndUntickingAlwaysWorks)
{
    QList<AddressBookPerson> book;
    for (int i = 0; i < 101; ++i)
        book << entry(
            QStringLiteral("Venn%1").arg(i, 3, 10, QLatin1Char('0')), "", { QString::number(90000000 + i) });
    ContactList list(book);
    EXPECT_EQ(list.title(), "Verve venner");

    for (int row = 0; row < 3; ++row)
        EXPECT_TRUE(list.toggle(0, row));
    EXPECT_EQ(list.title(), "Verve venner (3)");
    for (int row = 0; row < 3; ++row)
        EXPECT_TRUE(list.toggle(0, row));
    EXPECT_EQ(list.title(), "Verve venner");
    EXPECT_EQ(list.checkedCount(), 0);

    for (int row = 0; row < 100; ++row)
        ASSERT_TRUE(list.toggle(0, row));
    EXPECT_FALSE(list.toggle(0, 100)); // a new tick beyond 100
    EXPECT_FALSE(list.contact(0, 100).checked);
    EXPECT_TRUE(list.toggle(0, 5)); // unticking at 100
    EXPECT_FALSE(list.contact(0, 5).checked);
    EXPECT_EQ(list.title(), "Verve venner (99)");
    EXPECT_TRUE(list.toggle(0, 100));
    EXPECT_EQ(list.checkedPeople().size(), 100);
    EXPECT_FALSE(list.toggle(0, 101)); // no such row
}

TEST(ContactList, NarrowingKeepsTheAllowedNumbersAndClearsTheTicks)
{
    ContactList list({ entry("Kari", "", { "91111111" }), entry("Ola", "", { "92222222" }),
        entry("Kåre", "", { "93333333" }), entry("Siri", "", { "94444444" }),
        entry("Bo", "", { "95555555" }) });
    list.toggle(0, 0);
    list.narrowTo({ "", "93333333", "91111111", "55555" }); // an entry inside a number stands for it
    ASSERT_EQ(list.people().size(), 3);
    EXPECT_EQ(list.people().front().phoneNo, "55555"); // Bo
    list.narrowTo({ "93333333", "91111111" });
    ASSERT_EQ(list.people().size(), 2);
    EXPECT_EQ(list.sectionKeys(), QStringList({ "K" }));
    EXPECT_EQ(list.checkedCount(), 0);
    EXPECT_EQ(PhoneNumbers::numberList(list.people()), "91111111,93333333");
    list.narrowTo({});
    EXPECT_TRUE(list.isEmpty());
    EXPECT_TRUE(list.sectionKeys().isEmpty());
}

} // namespace
} // namespace vk
