// Fuzz target: the preferences file as read at start-up, with the record lists restored from it.
#include "app/model/MemberLists.h"
#include "app/model/Persistence.h"
#include "platform/storage/Preferences.h"

#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const QTemporaryDir dir;
    static const QString path = [] {
        QLoggingCategory::setFilterRules(QStringLiteral("vk.*=false"));
        return dir.filePath(QStringLiteral("preferences.cbor"));
    }();
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    vk::Preferences preferences(path);
    for (const QString &key : preferences.keys()) {
        (void)preferences.boolValue(key);
        (void)preferences.integerValue(key);
        (void)preferences.floatValue(key);
        (void)preferences.textValue(key);
        (void)preferences.dateValue(key);
        (void)preferences.dataValue(key);
    }
    vk::MemberLists member;
    vk::Persistence persistence(preferences, member);
    persistence.restoreUsers();
    persistence.restoreMatches();
    persistence.restoreGallery();
    persistence.restoreLikesDislikes();
    persistence.restoreSchoolLists();
    return 0;
}
