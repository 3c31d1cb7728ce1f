// Test AddressBook: a list of people, a status, and a configurable answer to the access request.
#pragma once

#include "platform/devices/AddressBook.h"

namespace vk {

class FakeAddressBook final : public AddressBook
{
public:
    [[nodiscard]] ContactsAuthorization authorizationStatus() const override { return m_status; }
    // Answers at once with accessAnswer while NotDetermined, else with the current status.
    void requestAccess(std::function<void(bool granted)> done) override
    {
        ++m_requestCount;
        if (m_status == ContactsAuthorization::NotDetermined)
            m_status = m_accessAnswer ? ContactsAuthorization::Authorized : ContactsAuthorization::Denied;
        if (done)
            done(m_status == ContactsAuthorization::Authorized);
    }
    [[nodiscard]] std::optional<QList<AddressBookPerson>> people() override
    {
        if (m_status != ContactsAuthorization::Authorized || m_unreadable)
            return std::nullopt;
        return m_people;
    }
    void setOverride(const QList<AddressBookPerson> &people) override { m_people = people; }
    void setAuthorizationOverride(ContactsAuthorization status) override { m_status = status; }

    // Test side.
    void setPeople(const QList<AddressBookPerson> &people) { m_people = people; }
    void setAuthorizationStatus(ContactsAuthorization status) { m_status = status; }
    void setAccessAnswer(bool granted) { m_accessAnswer = granted; }
    void setUnreadable(bool unreadable) { m_unreadable = unreadable; }
    [[nodiscard]] int requestCount() const { return m_requestCount; }

private:
    QList<AddressBookPerson> m_people;
    ContactsAuthorization m_status = ContactsAuthorization::NotDetermined;
    bool m_accessAnswer = true;
    bool m_unreadable = false;
    int m_requestCount = 0;
};

} // namespace vk
