// The address book: permission to read it, and every person with names and phone numbers in order.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace vk {

struct AddressBookPerson
{
    QString firstName;
    QString lastName;
    QStringList phoneNumbers; // as written in the book, in its order

    friend bool operator==(const AddressBookPerson &, const AddressBookPerson &) = default;
};

enum class ContactsAuthorization { NotDetermined, Restricted, Denied, Authorized };

class AddressBook
{
public:
    virtual ~AddressBook() = default;

    [[nodiscard]] virtual ContactsAuthorization authorizationStatus() const = 0;
    // Asks once; `done` runs later on the main thread with whether access is granted.
    virtual void requestAccess(std::function<void(bool granted)> done) = 0;
    // Every person in the book's order; none when the book cannot be opened or access is not granted.
    [[nodiscard]] virtual std::optional<QList<AddressBookPerson>> people() = 0;

    // The automation driver's setContacts: the book holds exactly these people from now on.
    virtual void setOverride(const QList<AddressBookPerson> &people) = 0;
    // The automation driver's authorize for contacts.
    virtual void setAuthorizationOverride(ContactsAuthorization status) = 0;
};

} // namespace vk
