// Decoding the user list.
#include "app/matching/UserList.h"

#include "app/service/JsonFields.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace vk {

namespace {
// Most values of a list repeat (gender, cohort, school): one shared copy each spares the memory.
class Interner
{
public:
    QString operator()(const QJsonValue &value)
    {
        QString s = json::text(value);
        auto it = m_seen.constFind(s);
        if (it != m_seen.constEnd())
            return *it;
        m_seen.insert(s, s);
        return s;
    }

private:
    QHash<QString, QString> m_seen;
};

// Numbers come as numbers or as numeric text; the plain forms skip the lenient reader.
int integerOf(const QJsonValue &value)
{
    if (value.isDouble())
        return int(value.toDouble());
    bool ok = false;
    const int n = value.toString().toInt(&ok);
    return ok ? n : json::integer(value);
}

double floatOf(const QJsonValue &value)
{
    double d = 0;
    if (value.isDouble()) {
        d = value.toDouble();
    } else {
        bool ok = false;
        d = value.toString().toDouble(&ok);
        if (!ok)
            d = json::number(value);
    }
    return double(float(d));
}
} // namespace

QList<VSUser> UserList::decode(const QByteArray &body)
{
    const QJsonArray users = QJsonDocument::fromJson(body).object().value(QLatin1String("users")).toArray();
    QList<VSUser> list;
    list.reserve(users.size());
    Interner shared;
    for (const QJsonValue &item : users) {
        const QJsonObject o = item.toObject();
        VSUser u;
        u.randId = json::text(o.value(QLatin1String("randId")));
        u.userID = json::text(o.value(QLatin1String("userId")));
        u.userName = json::text(o.value(QLatin1String("userName")));
        u.displayName = json::text(o.value(QLatin1String("displayName")));
        u.age = integerOf(o.value(QLatin1String("age")));
        u.sex = shared(o.value(QLatin1String("sex")));
        u.infoText = json::text(o.value(QLatin1String("infoText")));
        u.profilePic = json::text(o.value(QLatin1String("profilePic")));
        u.lat = floatOf(o.value(QLatin1String("lat")));
        u.lon = floatOf(o.value(QLatin1String("lon")));
        u.school = shared(o.value(QLatin1String("school")));
        u.vakoKull = shared(o.value(QLatin1String("vakoKull")));
        u.deviceToken = json::text(o.value(QLatin1String("deviceToken")));
        u.pictures = json::text(o.value(QLatin1String("pictures")));
        list.append(std::move(u));
    }
    return list;
}

} // namespace vk
