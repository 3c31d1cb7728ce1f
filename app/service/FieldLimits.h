// The most the app keeps of what an answer delivers: a maximum length per text field and a maximum count
// per list, each chosen for the field's meaning, so one outsized answer cannot swell the stored records.
#pragma once

#include <QJsonArray>
#include <QJsonValue>
#include <QLatin1String>
#include <QString>

namespace vk::limits {

// The longest text kept under an answer's JSON key, in UTF-16 units.
[[nodiscard]] qsizetype maxLength(QLatin1String key);
// The most elements kept of the list under an answer's JSON key.
[[nodiscard]] qsizetype maxCount(QLatin1String key);

// The text under `key` of an answer object (read leniently, as json::text), cut to the key's maximum.
[[nodiscard]] QString text(const QJsonValue &object, QLatin1String key);
// The list under `key` of an answer object, cut to the key's maximum count; empty when it is no list.
[[nodiscard]] QJsonArray list(const QJsonValue &object, QLatin1String key);
// At most `maximum` UTF-16 units of `text`, never ending inside a character; a null text stays null.
[[nodiscard]] QString cut(const QString &text, qsizetype maximum);

} // namespace vk::limits
