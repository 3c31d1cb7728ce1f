// Reading and writing the persisted records and lists; every write is flushed at once.
#pragma once

#include "app/model/MemberLists.h"

#include <optional>

namespace vk {

class Preferences;

class Persistence final
{
public:
    Persistence(Preferences &preferences, MemberLists &member);

    // Archives myUserArray into its key, flushes, then saves the matches.
    void saveLoginInfo();
    void saveMyMatchesArray();
    void saveMyGalleryArray();
    void saveLikesDislikesArray();
    // Stores both school lists joined with ";" (see joinList).
    void saveSchoolLists();

    void restoreUsers();
    void restoreMatches();
    void restoreGallery();
    void restoreLikesDislikes();
    void restoreSchoolLists();

    // Writes and flushes in one step, as every write of the app does.
    void setBool(const QString &key, bool value);
    void setInteger(const QString &key, qint64 value);
    void setText(const QString &key, const QString &value);
    void remove(const QString &key);

    // The entries joined with ";". A ";" or a backslash inside an entry gets a backslash before it, so a
    // list without either is the plain joined form earlier versions stored and read.
    [[nodiscard]] static QString joinList(const QStringList &entries);
    // A stored list text split at every ";" that no backslash escapes; empty when absent.
    [[nodiscard]] static QStringList splitList(const std::optional<QString> &text);

private:
    Preferences &m_prefs;
    MemberLists &m_member;
};

} // namespace vk
