// Persistence of the records and lists.
#include "app/model/Persistence.h"

#include "app/model/PreferenceKeys.h"
#include "app/model/RecordArchive.h"
#include "platform/storage/Preferences.h"

namespace vk {

Persistence::Persistence(Preferences &preferences, MemberLists &member)
    : m_prefs(preferences)
    , m_member(member)
{
}

void Persistence::saveLoginInfo()
{
    m_prefs.setData(keys::myUser, RecordArchive::encode(m_member.myUserArray));
    m_prefs.flush();
    saveMyMatchesArray();
}

void Persistence::saveMyMatchesArray()
{
    m_prefs.setData(keys::myMatches, RecordArchive::encode(m_member.myMatches));
    m_prefs.flush();
}

void Persistence::saveMyGalleryArray()
{
    m_prefs.setData(keys::myGallery, RecordArchive::encode(m_member.myGalleryArray));
    m_prefs.flush();
}

void Persistence::saveLikesDislikesArray()
{
    m_prefs.setData(keys::likes, RecordArchive::encode(m_member.likesArray));
    m_prefs.setData(keys::dislikes, RecordArchive::encode(m_member.dislikesArray));
    m_prefs.flush();
}

void Persistence::saveSchoolLists()
{
    m_prefs.setText(keys::setupSchools, joinList(m_member.setupSchoolArray));
    m_prefs.setText(keys::schools, joinList(m_member.schoolArray));
    m_prefs.flush();
}

void Persistence::restoreUsers()
{
    m_member.myUserArray = RecordArchive::decodeUsers(m_prefs.dataValue(keys::myUser).value_or(QByteArray()));
}

void Persistence::restoreMatches()
{
    m_member.myMatches
        = RecordArchive::decodeMatches(m_prefs.dataValue(keys::myMatches).value_or(QByteArray()));
}

void Persistence::restoreGallery()
{
    m_member.myGalleryArray
        = RecordArchive::decodeGallery(m_prefs.dataValue(keys::myGallery).value_or(QByteArray()));
}

void Persistence::restoreLikesDislikes()
{
    m_member.likesArray
        = RecordArchive::decodeViewedUsers(m_prefs.dataValue(keys::likes).value_or(QByteArray()));
    m_member.dislikesArray
        = RecordArchive::decodeViewedUsers(m_prefs.dataValue(keys::dislikes).value_or(QByteArray()));
}

QString Persistence::joinList(const QStringList &entries)
{
    QStringList escaped;
    escaped.reserve(entries.size());
    for (QString entry : entries) {
        entry.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
        entry.replace(QLatin1Char(';'), QLatin1String("\\;"));
        escaped << entry;
    }
    return escaped.join(QLatin1Char(';'));
}

QStringList Persistence::splitList(const std::optional<QString> &text)
{
    if (!text)
        return {};
    QStringList entries;
    QString entry;
    for (qsizetype i = 0; i < text->size(); ++i) {
        const QChar c = text->at(i);
        const QChar next = i + 1 < text->size() ? text->at(i + 1) : QChar();
        if (c == QLatin1Char('\\') && (next == QLatin1Char(';') || next == QLatin1Char('\\'))) {
            entry += next; // an escaped ";" or backslash; a lone backslash before anything else stays
            ++i;
        } else if (c == QLatin1Char(';')) {
            entries << std::exchange(entry, QString());
        } else {
            entry += c;
        }
    }
    entries << entry;
    return entries;
}

void Persistence::restoreSchoolLists()
{
    m_member.setupSchoolArray = splitList(m_prefs.textValue(keys::setupSchools));
    m_member.schoolArray = splitList(m_prefs.textValue(keys::schools));
}

void Persistence::setBool(const QString &key, bool value)
{
    m_prefs.setBool(key, value);
    m_prefs.flush();
}

void Persistence::setInteger(const QString &key, qint64 value)
{
    m_prefs.setInteger(key, value);
    m_prefs.flush();
}

void Persistence::setText(const QString &key, const QString &value)
{
    m_prefs.setText(key, value);
    m_prefs.flush();
}

void Persistence::remove(const QString &key)
{
    m_prefs.remove(key);
    m_prefs.flush();
}

} // namespace vk
