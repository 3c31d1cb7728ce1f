// The invitable contacts: kept from the address book by their mobile number, sorted and indexed by the
// first character of the first name, with the member's ticks (at most 100).
#pragma once

#include "app/model/Records.h"
#include "platform/devices/AddressBook.h"

#include <QHash>
#include <QList>
#include <QStringList>

namespace vk {

class ContactList final
{
public:
    static constexpr int kMaxChecked = 100;

    ContactList() = default;
    // The contacts worth inviting, in the book's order, then sorted and indexed.
    explicit ContactList(const QList<AddressBookPerson> &book);

    // A contact's invitable number: the first of its numbers with at least five digits that starts with
    // 4 or 9, normalised; empty when none starts so.
    [[nodiscard]] static QString mobileNumber(const QStringList &numbers);

    // Keeps the contacts the service allows: a contact stays when one of `numbers` occurs in its number
    // (spaces removed), and the first such entry becomes its number. The ticks are cleared.
    void narrowTo(const QStringList &numbers);

    [[nodiscard]] const QList<Person> &people() const { return m_people; }
    [[nodiscard]] bool isEmpty() const { return m_people.isEmpty(); }
    [[nodiscard]] QList<Person> checkedPeople() const;
    [[nodiscard]] int checkedCount() const { return m_checkedCount; }

    // The index: one section per first character, ordered by Norwegian collation (A–Z, Æ, Ø, Å; "a" and
    // "A" are separate, adjacent sections); a section's contacts are in list order.
    [[nodiscard]] const QStringList &sectionKeys() const { return m_keys; }
    [[nodiscard]] qsizetype rowCount(qsizetype section) const;
    [[nodiscard]] const Person &contact(qsizetype section, qsizetype row) const;

    // Ticks or unticks a contact. A new tick beyond the limit is refused (false); unticking always works.
    bool toggle(qsizetype section, qsizetype row);
    // "Verve venner (3)", or "Verve venner" with nothing ticked.
    [[nodiscard]] QString title() const;

    // The index key of a first name: its first UTF-16 unit, or the whole character when that unit is half of
    // a surrogate pair (so the index shows a real character).
    [[nodiscard]] static QString indexKey(const QString &firstName);

private:
    void sortAndIndex();

    QList<Person> m_people; // sorted by first name, by code unit
    QHash<QString, QList<qsizetype>> m_index; // key -> positions in m_people, in list order
    QStringList m_keys;
    int m_checkedCount = 0;
};

} // namespace vk
