// vCard files as the address book.
#include "platform/devices/VCardAddressBook.h"

#include "platform/core/RunLoop.h"
#include "platform/devices/VCardReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

namespace vk {

namespace {
Q_LOGGING_CATEGORY(lcContacts, "vk.contacts")
}

// A remembered answer from an earlier run sets the status at once. With none stored, the status
// stays NotDetermined until requestAccess. simulateDenied wins even over a stored "granted".
VCardAddressBook::VCardAddressBook(RunLoop &loop, AddressBookSettings settings)
    : m_loop(loop)
    , m_settings(std::move(settings))
    , m_permission(m_settings.authorizationFile)
{
    if (const std::optional<QString> remembered = m_permission.answer()) {
        m_status = (*remembered == QLatin1String("granted") && !m_settings.simulateDenied)
            ? ContactsAuthorization::Authorized
            : ContactsAuthorization::Denied;
    }
}

void VCardAddressBook::requestAccess(std::function<void(bool granted)> done)
{
    // Only the first request decides and writes its answer to the permission file. Later calls
    // just report the current status, so a denial is never asked again.
    if (m_status == ContactsAuthorization::NotDetermined) {
        const bool granted = !m_settings.simulateDenied;
        m_permission.store(granted ? QStringLiteral("granted") : QStringLiteral("denied"));
        m_status = granted ? ContactsAuthorization::Authorized : ContactsAuthorization::Denied;
        qCInfo(lcContacts) << "address book access" << (granted ? "granted" : "denied");
    }
    const bool granted = m_status == ContactsAuthorization::Authorized;
    // The answer is delivered later through the run loop, never inside this call. The weak pointer
    // drops it if this address book was destroyed in the meantime.
    m_loop.post([alive = std::weak_ptr<bool>(m_alive), done = std::move(done), granted] {
        if (alive.lock() && done)
            done(granted);
    });
}

std::optional<QList<AddressBookPerson>> VCardAddressBook::people()
{
    if (m_status != ContactsAuthorization::Authorized) {
        qCInfo(lcContacts) << "address book read without access";
        return std::nullopt;
    }
    // The override is returned only once access is granted, so a denied status still hides it.
    if (m_override)
        return m_override;

    QStringList files;
    const QFileInfo info(m_settings.path);
    // A directory contributes only its .vcf and .vcard files, sorted by name.
    if (info.isDir()) {
        const QDir dir(m_settings.path);
        for (const QString &name :
            dir.entryList({ QStringLiteral("*.vcf"), QStringLiteral("*.vcard") }, QDir::Files, QDir::Name))
            files << dir.filePath(name);
    } else {
        files << m_settings.path;
    }

    QList<AddressBookPerson> everyone;
    // One unreadable file fails the whole read with nullopt rather than giving a partial list. A
    // path that does not exist fails the same way.
    for (const QString &path : files) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            qCWarning(lcContacts).noquote() << "cannot read address book" << path << file.errorString();
            return std::nullopt;
        }
        everyone += VCardReader::read(file.readAll());
    }
    return everyone;
}

} // namespace vk
