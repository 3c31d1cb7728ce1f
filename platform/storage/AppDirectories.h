// Where the app keeps its files: data (preferences, small state files), cache (pictures) and documents.
#pragma once

#include <QString>

namespace vk {

struct AppDirectories
{
    QString data;
    QString cache;
    QString documents;

    // The user's standard locations, or everything under `dataDirOverride` (--data-dir) when it is given.
    [[nodiscard]] static AppDirectories standard(const QString &dataDirOverride = {});
    // Creates the directories, or takes them as an earlier run left them, and makes them private: the
    // directories 0700 and nothing in them open to the group or others. False when one cannot be made.
    bool create() const;

    [[nodiscard]] QString preferencesFile() const { return data + QStringLiteral("/preferences.cbor"); }
};

} // namespace vk
