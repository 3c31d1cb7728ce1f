// Reading a chat partner's profile.
#include "app/profile/MatchProfileAnswer.h"

#include "app/service/JsonFields.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace vk {

std::optional<SearchMatch> MatchProfileAnswer::read(const QString &body)
{
    // A body of 10 characters or fewer is treated as no profile.
    if (body.size() <= 10)
        return std::nullopt;
    // Missing keys, a non-object root or an empty "userInfo" array all collapse to an empty
    // object. The fields below then read as empty text or zero.
    const QJsonObject o = QJsonDocument::fromJson(body.toUtf8())
                              .object()
                              .value(QLatin1String("userInfo"))
                              .toArray()
                              .at(0)
                              .toObject();
    SearchMatch m;
    m.userID = json::text(o.value(QLatin1String("userID")));
    m.displayName = json::text(o.value(QLatin1String("displayName")));
    m.profilePic = json::text(o.value(QLatin1String("profilePic")));
    m.infoText = json::text(o.value(QLatin1String("infoText")));
    m.pictures = json::text(o.value(QLatin1String("images")));
    m.age = json::integer(o.value(QLatin1String("age")));
    // Coordinates pass through float, so they keep only float precision.
    m.lat = double(float(json::number(o.value(QLatin1String("lat")))));
    m.lon = double(float(json::number(o.value(QLatin1String("lon")))));
    return m;
}

} // namespace vk
