// Reads and atomically writes a remembered permission answer.
#include "platform/devices/PermissionFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>

namespace vk {

namespace {
Q_LOGGING_CATEGORY(lcDevices, "vk.devices")
}

std::optional<QString> PermissionFile::answer() const
{
    // An empty path remembers nothing, so the answer is always unknown.
    if (m_path.isEmpty())
        return std::nullopt;
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Trimmed so the newline that store appends still reads back as the bare word; any other
    // content counts as never asked, as does a missing or unreadable file.
    const QString answer = QString::fromUtf8(file.readAll()).trimmed();
    if (answer != QLatin1String("granted") && answer != QLatin1String("denied"))
        return std::nullopt;
    return answer;
}

void PermissionFile::store(const QString &answer) const
{
    if (m_path.isEmpty())
        return;
    // Creates the parent directory first; QSaveFile replaces the old file only on commit, so a
    // failed write keeps the earlier answer, and the failure is only logged.
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly) || file.write(answer.toUtf8() + '\n') < 0 || !file.commit())
        qCWarning(lcDevices).noquote() << "cannot remember permission in" << m_path;
}

} // namespace vk
