// The invitable contacts.
#include "app/recruitment/ContactList.h"

#include "app/recruitment/PhoneNumbers.h"

#include <QCollator>
#include <QLocale>
#include <algorithm>

namespace vk {

// An entry with no first name is listed under its last name. Entries that end up with no name, or
// with no 8-character mobile number, are left out.
ContactList::ContactList(const QList<AddressBookPerson> &book)
{
    for (const AddressBookPerson &entry : book) {
        Person person;
        if (!entry.firstName.isEmpty()) {
            person.firstName = entry.firstName;
            person.lastName = entry.lastName;
        } else {
            person.firstName = entry.lastName; // listed under the last name when that is all there is
        }
        // The first number that normalises to a mobile number is used; later numbers are not
        // checked.
        person.phoneNo = mobileNumber(entry.phoneNumbers);
        if (person.firstName.isEmpty() || person.phoneNo.size() != 8)
            continue;
        m_people.append(std::move(person));
    }
    sortAndIndex();
}

QString ContactList::mobileNumber(const QStringList &numbers)
{
    for (const QString &number : numbers) {
        const QString digits = PhoneNumbers::normalise(number);
        if (PhoneNumbers::isMobile(digits))
            return digits;
    }
    return {};
}

void ContactList::narrowTo(const QStringList &numbers)
{
    QList<Person> kept;
    for (Person person : std::as_const(m_people)) {
        // Spaces are removed before matching, so "912 34 567" is compared as "91234567".
        const QString number = QString(person.phoneNo).remove(u' ');
        // A contact is kept if its number contains any non-empty entry. It takes the first such
        // entry in list order as its number: "91234567" with the entry "34567" becomes "34567".
        // All kept contacts come out unchecked.
        const auto found = std::find_if(numbers.begin(), numbers.end(),
            [&](const QString &entry) { return !entry.isEmpty() && number.contains(entry); });
        if (found == numbers.end())
            continue;
        person.phoneNo = *found;
        person.checked = false;
        kept.append(std::move(person));
    }
    m_people = std::move(kept);
    sortAndIndex();
}

QList<Person> ContactList::checkedPeople() const
{
    QList<Person> checked;
    std::copy_if(m_people.begin(), m_people.end(), std::back_inserter(checked),
        [](const Person &person) { return person.checked; });
    return checked;
}

qsizetype ContactList::rowCount(qsizetype section) const
{
    // A section outside the keys has no rows.
    return section >= 0 && section < m_keys.size() ? m_index.value(m_keys[section]).size() : 0;
}

const Person &ContactList::contact(qsizetype section, qsizetype row) const
{
    // Nothing is bounds-checked here: the caller must pass a section below the key count and a row
    // below rowCount(section).
    return m_people[m_index[m_keys[section]][row]];
}

// Returns false for a row that doesn't exist, or for checking a new person when kMaxChecked are
// already checked. Unchecking is always allowed.
bool ContactList::toggle(qsizetype section, qsizetype row)
{
    if (row < 0 || row >= rowCount(section))
        return false;
    Person &person = m_people[m_index[m_keys[section]][row]];
    if (!person.checked && m_checkedCount >= kMaxChecked)
        return false;
    person.checked = !person.checked;
    m_checkedCount += person.checked ? 1 : -1;
    return true;
}

QString ContactList::title() const
{
    // The title counts the checked flags directly rather than reading m_checkedCount.
    const auto n = std::count_if(m_people.begin(), m_people.end(), [](const Person &p) { return p.checked; });
    return n == 0 ? QStringLiteral("Verve venner") : QStringLiteral("Verve venner (%1)").arg(n);
}

QString ContactList::indexKey(const QString &firstName)
{
    // A leading surrogate pair is kept whole, so a name starting with a character outside the
    // basic plane is not split into half a character.
    if (firstName.size() >= 2 && firstName[0].isHighSurrogate() && firstName[1].isLowSurrogate())
        return firstName.left(2);
    return firstName.left(1);
}

void ContactList::sortAndIndex()
{
    // People are sorted by code units, stably, so each section's rows keep this order.
    std::stable_sort(m_people.begin(), m_people.end(),
        [](const Person &a, const Person &b) { return a.firstName < b.firstName; });
    m_index.clear();
    m_keys.clear();
    // The checked count is rebuilt from the flags, so it stays right after any reordering.
    m_checkedCount = 0;
    for (qsizetype i = 0; i < m_people.size(); ++i) {
        m_checkedCount += m_people[i].checked ? 1 : 0;
        const QString key = indexKey(m_people[i].firstName);
        auto it = m_index.find(key);
        if (it == m_index.end()) {
            it = m_index.insert(key, {});
            // Keys are first collected in the order they first appear; the index values are
            // positions in the sorted list.
            m_keys.append(key);
        }
        it->append(i);
    }
    QCollator collator { QLocale(QLocale::NorwegianBokmal, QLocale::Norway) };
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Sections follow Norwegian order ignoring case. Keys that compare equal fall back to code
    // units, so "A" comes just before "a".
    std::stable_sort(m_keys.begin(), m_keys.end(), [&](const QString &a, const QString &b) {
        const int order = collator.compare(a, b);
        return order != 0 ? order < 0 : a < b; // "A" and "a" side by side, in code-unit order
    });
}

} // namespace vk
