// The product's address book: vCard files at a configured path, with a desktop stand-in for the permission.
#pragma once

#include "platform/devices/AddressBook.h"
#include "platform/devices/PermissionFile.h"

#include <memory>

namespace vk {

class RunLoop;

struct AddressBookSettings
{
    QString path; // a .vcf file, or a directory whose .vcf files are read in name order
    bool simulateDenied = false; // the member refuses when asked
    QString authorizationFile; // where the answer is remembered across runs
};

class VCardAddressBook final : public AddressBook
{
public:
    VCardAddressBook(RunLoop &loop, AddressBookSettings settings);

    [[nodiscard]] ContactsAuthorization authorizationStatus() const override { return m_status; }
    void requestAccess(std::function<void(bool granted)> done) override;
    [[nodiscard]] std::optional<QList<AddressBookPerson>> people() override;
    void setOverride(const QList<AddressBookPerson> &people) override { m_override = people; }
    void setAuthorizationOverride(ContactsAuthorization status) override { m_status = status; }

private:
    RunLoop &m_loop;
    AddressBookSettings m_settings;
    PermissionFile m_permission;
    ContactsAuthorization m_status = ContactsAuthorization::NotDetermined;
    std::optional<QList<AddressBookPerson>> m_override;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace vk
