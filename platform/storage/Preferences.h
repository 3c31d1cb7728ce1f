// The app's typed preferences store, written whole and atomically on flush() so a killed process loses
// nothing flushed.
#pragma once

#include <QByteArray>
#include <QCborMap>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

namespace vk {

class Preferences final
{
public:
    // In memory only (tests); flush() then does nothing.
    Preferences() = default;
    // Loads the store from `filePath`; a missing file is an empty store, an unreadable or damaged one
    // is logged and read as empty (it is replaced at the next flush).
    explicit Preferences(const QString &filePath);

    [[nodiscard]] QString filePath() const { return m_filePath; }

    // Absent keys and values of another type read as false / 0 / 0.0 / none.
    [[nodiscard]] bool boolValue(const QString &key) const;
    [[nodiscard]] qint64 integerValue(const QString &key) const;
    [[nodiscard]] double floatValue(const QString &key) const;
    [[nodiscard]] std::optional<QString> textValue(const QString &key) const;
    [[nodiscard]] std::optional<QDateTime> dateValue(const QString &key) const;
    [[nodiscard]] std::optional<QByteArray> dataValue(const QString &key) const;

    void setBool(const QString &key, bool value);
    void setInteger(const QString &key, qint64 value);
    void setFloat(const QString &key, double value);
    void setText(const QString &key, const QString &value);
    void setDate(const QString &key, const QDateTime &value);
    void setData(const QString &key, const QByteArray &value);

    [[nodiscard]] bool contains(const QString &key) const;
    [[nodiscard]] QStringList keys() const;
    void remove(const QString &key);
    void removeAll();

    // Writes the whole store to a temporary file, syncs it, renames it over the old one and syncs the
    // directory. Returns false (and logs) when the disk refuses; the old file is then left as it was.
    bool flush();

private:
    QString m_filePath;
    QCborMap m_values;
};

} // namespace vk
