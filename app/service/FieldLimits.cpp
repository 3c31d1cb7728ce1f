// The per-field maximums of answer texts and lists.
#include "app/service/FieldLimits.h"

#include "app/service/JsonFields.h"

#include <algorithm>

namespace vk::limits {

namespace {
struct Limit
{
    const char *key;
    qsizetype maximum;
};

// Texts, by JSON key. Ids and names are far below these; the caps only stop what no member could have typed.
constexpr Limit kTextLimits[] = {
    { "userID", 64 },
    { "userID1", 64 },
    { "userID2", 64 },
    { "matchID", 64 },
    { "imageID", 64 },
    { "username", 254 }, // may be the member's e-mail address
    { "displayname", 100 },
    { "name", 200 }, // a school's name
    { "school", 600 }, // a school's name, percent-encoded: up to three characters per letter
    { "sex", 16 },
    { "vakokull", 32 },
    { "phone", 32 },
    { "infotext", 4000 },
    { "caption", 500 },
    { "profilepic", 2048 },
    { "imageURL", 2048 },
    { "myToken", 1024 },
};
// A key without its own line is kept to this length.
constexpr qsizetype kDefaultLength = 256;

// Lists, by JSON key: a gallery has four slots, Norway a few hundred schools.
constexpr Limit kCountLimits[] = {
    { "matches", 1000 },
    { "images", 50 },
    { "schools", 5000 },
};
constexpr qsizetype kDefaultCount = 1000;

template<std::size_t N> qsizetype lookUp(const Limit (&table)[N], QLatin1String key, qsizetype fallback)
{
    const auto it = std::find_if(std::begin(table), std::end(table),
        [key](const Limit &limit) { return key == QLatin1String(limit.key); });
    return it == std::end(table) ? fallback : it->maximum;
}
} // namespace

qsizetype maxLength(QLatin1String key)
{
    return lookUp(kTextLimits, key, kDefaultLength);
}

qsizetype maxCount(QLatin1String key)
{
    return lookUp(kCountLimits, key, kDefaultCount);
}

QString cut(const QString &text, qsizetype maximum)
{
    if (text.size() <= maximum)
        return text;
    qsizetype length = maximum;
    if (length > 0 && text.at(length - 1).isHighSurrogate())
        --length;
    return text.left(length);
}

QString text(const QJsonValue &object, QLatin1String key)
{
    return cut(json::text(object[key]), maxLength(key));
}

QJsonArray list(const QJsonValue &object, QLatin1String key)
{
    const QJsonArray elements = object[key].toArray();
    const qsizetype maximum = maxCount(key);
    if (elements.size() <= maximum)
        return elements;
    QJsonArray kept;
    for (qsizetype i = 0; i < maximum; ++i)
        kept.append(elements.at(i));
    return kept;
}

} // namespace vk::limits
