// Preferences kept as one CBOR map, replaced atomically on disk.
#include "platform/storage/Preferences.h"

#include <QCborValue>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>
#include <fcntl.h>
#include <unistd.h>

namespace vk {

namespace {
Q_LOGGING_CATEGORY(lcPrefs, "vk.prefs")

// The rename is only durable once the directory entry itself has reached the disk.
bool syncDirectory(const QString &directory)
{
    // O_DIRECTORY makes the open fail on anything that is not a directory. An fsync error becomes
    // false, which flush only logs.
    const int fd = ::open(QFile::encodeName(directory).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

// A process killed during a flush leaves its temporary copy beside the store ("<name>.XXXXXX", as
// QSaveFile names it). Nobody would ever read or remove it, and it holds the member's data, which
// sign-out must erase: the next start removes it.
void removeInterruptedFlushes(const QString &filePath)
{
    // Each "?" stands for exactly one character, so for "preferences.cbor" a leftover such as
    // "preferences.cbor.Ab12Cd" matches while the store itself does not. QDir::Hidden keeps stores
    // whose names start with a dot covered.
    const QFileInfo store(filePath);
    QDir directory = store.absoluteDir();
    const QStringList leftovers
        = directory.entryList({ store.fileName() + QStringLiteral(".??????") }, QDir::Files | QDir::Hidden);
    for (const QString &name : leftovers) {
        if (directory.remove(name))
            qCInfo(lcPrefs).noquote() << "removed the copy of an interrupted flush:" << name;
    }
}
} // namespace

Preferences::Preferences(const QString &filePath)
    : m_filePath(filePath)
{
    // Leftovers are cleared before loading, even when the store file itself is missing.
    removeInterruptedFlushes(filePath);
    QFile file(filePath);
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcPrefs).noquote() << "cannot read preferences" << filePath << file.errorString();
        return;
    }
    QCborParserError error;
    const QCborValue value = QCborValue::fromCbor(file.readAll(), &error);
    // A file that parses but holds an array or a single value is treated like a damaged one:
    // m_values stays empty and the next flush overwrites the file.
    if (error.error != QCborError::NoError || !value.isMap()) {
        qCWarning(lcPrefs).noquote() << "damaged preferences file read as empty:" << filePath
                                     << error.errorString();
        return;
    }
    m_values = value.toMap();
}

bool Preferences::boolValue(const QString &key) const
{
    const QCborValue value = m_values.value(key);
    // Types are not converted: a stored integer 1 reads as false here.
    return value.isBool() && value.toBool();
}

qint64 Preferences::integerValue(const QString &key) const
{
    const QCborValue value = m_values.value(key);
    // A double such as 3.0 is not an integer in CBOR and reads as 0.
    return value.isInteger() ? value.toInteger() : 0;
}

double Preferences::floatValue(const QString &key) const
{
    const QCborValue value = m_values.value(key);
    // Likewise an integer 3 reads as 0.0. setFloat stores a double, so values written through it
    // read back.
    return value.isDouble() ? value.toDouble() : 0.0;
}

std::optional<QString> Preferences::textValue(const QString &key) const
{
    const QCborValue value = m_values.value(key);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

std::optional<QDateTime> Preferences::dateValue(const QString &key) const
{
    const QCborValue value = m_values.value(key);
    // Only values that carry the CBOR date-time tag count; a date kept as text reads as none.
    if (!value.isDateTime())
        return std::nullopt;
    const QDateTime date = value.toDateTime();
    if (!date.isValid())
        return std::nullopt;
    return date;
}

std::optional<QByteArray> Preferences::dataValue(const QString &key) const
{
    const QCborValue value = m_values.value(key);
    if (!value.isByteArray())
        return std::nullopt;
    return value.toByteArray();
}

void Preferences::setBool(const QString &key, bool value)
{
    m_values.insert(key, value);
}

void Preferences::setInteger(const QString &key, qint64 value)
{
    m_values.insert(key, value);
}

void Preferences::setFloat(const QString &key, double value)
{
    m_values.insert(key, value);
}

void Preferences::setText(const QString &key, const QString &value)
{
    m_values.insert(key, value);
}

void Preferences::setDate(const QString &key, const QDateTime &value)
{
    // An invalid date removes the key rather than being stored, so dateValue then gives none.
    // Valid dates are converted to UTC before they are stored.
    if (!value.isValid()) {
        m_values.remove(key);
        return;
    }
    m_values.insert(key, QCborValue(value.toUTC()));
}

void Preferences::setData(const QString &key, const QByteArray &value)
{
    m_values.insert(key, value);
}

bool Preferences::contains(const QString &key) const
{
    return m_values.contains(key);
}

QStringList Preferences::keys() const
{
    QStringList list;
    // Keys loaded from the file are listed too, and a key that is not text becomes an empty string
    // here.
    for (const QCborValue &key : m_values.keys())
        list << key.toString();
    return list;
}

void Preferences::remove(const QString &key)
{
    m_values.remove(key);
}

void Preferences::removeAll()
{
    // Only the in-memory map is cleared. The file keeps the old values until the next flush.
    m_values = QCborMap();
}

bool Preferences::flush()
{
    // A store built without a path has nowhere to write, so flush reports success.
    if (m_filePath.isEmpty())
        return true;
    const QString directory = QFileInfo(m_filePath).absolutePath();
    // mkpath also succeeds when the directory already exists.
    if (!QDir().mkpath(directory)) {
        qCWarning(lcPrefs).noquote() << "cannot create" << directory;
        return false;
    }
    // QSaveFile writes a temporary file, syncs it and renames it over the old one on commit.
    QSaveFile file(m_filePath);
    if (!file.open(QIODevice::WriteOnly)) {
        qCWarning(lcPrefs).noquote() << "cannot write preferences" << m_filePath << file.errorString();
        return false;
    }
    // The member's private data: readable by the owner alone, whatever the umask or the replaced file's mode.
    const QByteArray bytes = QCborValue(m_values).toCbor();
    // The permissions are set on the open temporary file, so the file that replaces the old one
    // already has owner-only mode. The checks stop at the first failure. cancelWriting then
    // discards the temporary file, and the old store stays as it was.
    if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        || file.write(bytes) != bytes.size() || !file.commit()) {
        qCWarning(lcPrefs).noquote() << "preferences not saved" << m_filePath << file.errorString();
        file.cancelWriting();
        return false;
    }
    // The new file is already in place at this point, so a failed directory sync is logged but
    // flush still reports success.
    if (!syncDirectory(directory))
        qCWarning(lcPrefs).noquote() << "cannot sync directory" << directory;
    return true;
}

} // namespace vk
