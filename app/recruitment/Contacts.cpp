// The member's contacts for recruiting.
#include "app/recruitment/Contacts.h"

#include "app/model/MemberLists.h"
#include "app/recruitment/PhoneNumbers.h"
#include "app/shell/Alerts.h"
#include "platform/devices/AddressBook.h"

#include <QLoggingCategory>

namespace vk {

namespace {

// Warnings and info from reading the address book are logged under this category.
Q_LOGGING_CATEGORY(lcContacts, "vk.contacts")

const QString kAccessTitle = QStringLiteral("Tilgang til kontakter");

} // namespace

void Contacts::askForContactsPermission(std::function<void()> granted)
{
    AddressBook &book = m_book;
    // Each authorization status has one outcome. Authorized continues at once, and NotDetermined
    // asks the member. Denied and Restricted only show the access alert, and `granted` is not
    // called for them.
    switch (book.authorizationStatus()) {
    case ContactsAuthorization::Authorized:
        granted();
        return;
    case ContactsAuthorization::NotDetermined:
        // The member's answer arrives later through this callback. `granted` is moved into it so
        // it can run there; a refusal shows the access alert instead.
        book.requestAccess([this, granted = std::move(granted)](bool ok) {
            if (ok) {
                granted();
                return;
            }
            m_alerts.show(kAccessTitle,
                QStringLiteral("Appen må få tilgang til din kontakinfo for at du skal kunne verve. Gå til "
                               "telefonens innstillinger, og gi tilgang Vakonett-appen tilgang der. Ingen "
                               "kontaktinfo blir lagret av vakonett eller andre"),
                QStringLiteral("OK"));
        });
        return;
    case ContactsAuthorization::Denied:
    case ContactsAuthorization::Restricted:
        m_alerts.show(kAccessTitle,
            QStringLiteral("Det kan se ut som om du tidligere har nektet appen tilgang til dine kontakter. "
                           "Appen må få tilgang til disse for at du skal kunne verve noen. Gå til "
                           "telefonens innstillinger, og gi tilgang Vakonett-appen der. Ingen kontaktinfo "
                           "blir lagret av vakonett eller andre"),
            QStringLiteral("OK"));
        return;
    }
}

Contacts::Reading Contacts::getPhoneNos()
{
    // An empty optional means the book could not be read at all, which differs from a book that
    // has no invitable contacts.
    const std::optional<QList<AddressBookPerson>> book = m_book.people();
    if (!book) {
        qCWarning(lcContacts) << "Error reading Address Book";
        return Reading::Unreadable;
    }
    // Building a new list replaces the old one, so the ticks and the index from an earlier reading
    // are gone.
    m_list = ContactList(*book);
    qCInfo(lcContacts) << "contacts read:" << book->size() << "invitable:" << m_list.people().size();
    // A list that is empty after filtering means no contact had a usable mobile number.
    return m_list.isEmpty() ? Reading::NoneQualify : Reading::Read;
}

void Contacts::showNoneQualify()
{
    m_alerts.show(QStringLiteral("Ingen kvalifiserte kontakter"),
        QStringLiteral("Vi kunne ikke finne noen kontakter med gyldige mobilnumre i kontaktlisten din."),
        QStringLiteral("OK"));
}

bool Contacts::didSelect(qsizetype section, qsizetype row)
{
    // A refused toggle shows the alert only when the limit is the reason. With 100 ticked, a tap
    // on a 101st contact shows it; any other false result returns silently.
    if (m_list.toggle(section, row))
        return true;
    if (m_list.checkedCount() >= ContactList::kMaxChecked)
        m_alerts.show(QStringLiteral("Maks 100 kontakter"),
            QStringLiteral("Du kan invitere maks 100 kontakter pr. verving"), QStringLiteral("OK"));
    return false;
}

bool Contacts::checkOwnNumber()
{
    // This is a reference into the member's record. When the normalised number is a mobile one it
    // replaces the stored one, so later readers such as the invitation request get the digits
    // only.
    QString &own = m_member.myUser.phoneNo;
    const QString digits = PhoneNumbers::normalise(own);
    if (PhoneNumbers::isMobile(digits))
        own = digits;
    // Being a mobile number and being a valid one are checked separately. A number may be
    // rewritten above and still fail, and the alert then shows its normalised form; a number that
    // was not rewritten is shown as stored.
    if (PhoneNumbers::isValidMobile(digits))
        return true;
    m_alerts.show(QStringLiteral("Ugyldig telefonnummer"),
        QStringLiteral("Telefonnummeret du er registrert med på Vakonett (%1) er ikke et norskregistrert "
                       "mobilnummer. Vennligst rett opp denne feilen på din vakonett-profil")
            .arg(own),
        QStringLiteral("Lukk"));
    return false;
}

} // namespace vk
