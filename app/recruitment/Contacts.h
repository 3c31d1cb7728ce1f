// The member's contacts for recruiting: access to the address book, reading it into the invitable
// contacts, the ticks on the contacts table and the member's own number.
#pragma once

#include "app/recruitment/ContactList.h"

#include <functional>

namespace vk {

class AddressBook;
class Alerts;
struct MemberLists;

class Contacts final
{
public:
    Contacts(AddressBook &book, MemberLists &member, Alerts &alerts)
        : m_book(book)
        , m_member(member)
        , m_alerts(alerts)
    {
    }

    // Continues with `granted` when the address book may be read (asking the member first when never asked);
    // otherwise tells the member how to give access.
    void askForContactsPermission(std::function<void()> granted);

    enum class Reading { Read, Unreadable, NoneQualify };
    // Reads the whole book in one pass into the invitable contacts (the previous list is replaced).
    Reading getPhoneNos();
    // The alert when no contact has a valid mobile number.
    void showNoneQualify();

    // A tap on a row: ticks or unticks it; a new tick beyond 100 is refused with an alert.
    bool didSelect(qsizetype section, qsizetype row);

    // The member's own number: normalised in memory when it is a mobile number; false (after the
    // "Ugyldig telefonnummer" alert) when it is no valid one.
    bool checkOwnNumber();

    [[nodiscard]] ContactList &list() { return m_list; }
    [[nodiscard]] const ContactList &list() const { return m_list; }

private:
    AddressBook &m_book;
    MemberLists &m_member;
    Alerts &m_alerts;
    ContactList m_list;
};

} // namespace vk
