// Record list archives. Each record is a CBOR map whose keys and value types follow the stored layout:
// objects are text or null, ints are integers, floats are doubles, bools are booleans.
#include "app/model/RecordArchive.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborStreamReader>
#include <QCborValue>
#include <optional>

namespace vk {

namespace {

QCborValue object(const QString &text)
{
    return text.isNull() ? QCborValue(QCborValue::Null) : QCborValue(text);
}

QString objectAt(const QCborMap &map, const char *key)
{
    const QCborValue v = map.value(QLatin1String(key));
    return v.isString() ? v.toString() : QString();
}

int intAt(const QCborMap &map, const char *key)
{
    const QCborValue v = map.value(QLatin1String(key));
    return v.isInteger() ? int(v.toInteger()) : 0;
}

double floatAt(const QCborMap &map, const char *key)
{
    const QCborValue v = map.value(QLatin1String(key));
    return v.isDouble() ? v.toDouble() : (v.isInteger() ? double(v.toInteger()) : 0.0);
}

bool boolAt(const QCborMap &map, const char *key)
{
    return map.value(QLatin1String(key)).isTrue();
}

template<class T, class Encode> QByteArray encodeList(const QList<T> &list, Encode encode)
{
    QCborArray array;
    for (const T &record : list)
        array.append(encode(record));
    return QCborValue(array).toCbor();
}

// The maps of an archive, or none when it is not an archive of records.
std::optional<QList<QCborMap>> maps(const QByteArray &archive)
{
    QCborParserError error;
    const QCborValue value = QCborValue::fromCbor(archive, &error);
    if (error.error != QCborError::NoError || !value.isArray())
        return std::nullopt;
    QList<QCborMap> result;
    for (const QCborValue &item : value.toArray()) {
        if (!item.isMap())
            return std::nullopt;
        result.append(item.toMap());
    }
    return result;
}

template<class T, class Decode> QList<T> decodeList(const QByteArray &archive, Decode decode)
{
    QList<T> list;
    if (const auto records = maps(archive)) {
        for (const QCborMap &map : *records)
            list.append(decode(map));
    }
    return list;
}

} // namespace

QByteArray RecordArchive::encode(const QList<MyUser> &list)
{
    return encodeList(list, [](const MyUser &u) {
        QCborMap m;
        m.insert(QStringLiteral("userID"), object(u.userID));
        m.insert(QStringLiteral("phoneNo"), object(u.phoneNo));
        m.insert(QStringLiteral("userName"), object(u.userName));
        m.insert(QStringLiteral("displayName"), object(u.displayName));
        m.insert(QStringLiteral("active"), object(u.active));
        m.insert(QStringLiteral("age"), qint64(u.age));
        m.insert(QStringLiteral("sex"), object(u.sex));
        m.insert(QStringLiteral("infoText"), object(u.infoText));
        m.insert(QStringLiteral("profilePic"), object(u.profilePic));
        m.insert(QStringLiteral("lat"), u.lat);
        m.insert(QStringLiteral("lon"), u.lon);
        m.insert(QStringLiteral("school"), object(u.school));
        m.insert(QStringLiteral("vakoKull"), object(u.vakoKull));
        m.insert(QStringLiteral("hasProfile"), u.hasProfile);
        m.insert(QStringLiteral("images"), object(u.images));
        return m;
    });
}

QByteArray RecordArchive::encode(const QList<MyMatch> &list)
{
    return encodeList(list, [](const MyMatch &r) {
        QCborMap m;
        m.insert(QStringLiteral("matchID"), object(r.matchID));
        m.insert(QStringLiteral("userID"), object(r.userID));
        m.insert(QStringLiteral("userID1"), object(r.userID1));
        m.insert(QStringLiteral("userID2"), object(r.userID2));
        m.insert(QStringLiteral("displayName"), object(r.displayName));
        m.insert(QStringLiteral("profilePic"), object(r.profilePic));
        m.insert(QStringLiteral("counter"), qint64(r.counter));
        m.insert(QStringLiteral("newMessages"), qint64(r.newMessages));
        return m;
    });
}

QByteArray RecordArchive::encode(const QList<GalleryImage> &list)
{
    return encodeList(list, [](const GalleryImage &g) {
        QCborMap m;
        m.insert(QStringLiteral("localFilePath"), object(g.localFilePath));
        m.insert(QStringLiteral("imageID"), object(g.imageID));
        m.insert(QStringLiteral("imageURL"), object(g.imageURL));
        m.insert(QStringLiteral("caption"), object(g.caption));
        m.insert(QStringLiteral("myTag"), qint64(g.myTag));
        return m;
    });
}

QByteArray RecordArchive::encode(const QList<ViewedUser> &list)
{
    return encodeList(list, [](const ViewedUser &v) {
        QCborMap m;
        m.insert(QStringLiteral("userID"), object(v.userID));
        m.insert(QStringLiteral("action"), object(v.action));
        return m;
    });
}

QList<MyUser> RecordArchive::decodeUsers(const QByteArray &archive)
{
    return decodeList<MyUser>(archive, [](const QCborMap &m) {
        MyUser u;
        u.userID = objectAt(m, "userID");
        u.phoneNo = objectAt(m, "phoneNo");
        u.userName = objectAt(m, "userName");
        u.displayName = objectAt(m, "displayName");
        u.active = objectAt(m, "active");
        u.age = intAt(m, "age");
        u.sex = objectAt(m, "sex");
        u.infoText = objectAt(m, "infoText");
        u.profilePic = objectAt(m, "profilePic");
        u.lat = floatAt(m, "lat");
        u.lon = floatAt(m, "lon");
        u.school = objectAt(m, "school");
        u.vakoKull = objectAt(m, "vakoKull");
        u.hasProfile = boolAt(m, "hasProfile");
        u.images = objectAt(m, "images");
        return u;
    });
}

QList<MyMatch> RecordArchive::decodeMatches(const QByteArray &archive)
{
    return decodeList<MyMatch>(archive, [](const QCborMap &m) {
        MyMatch r;
        r.matchID = objectAt(m, "matchID");
        r.userID = objectAt(m, "userID");
        r.userID1 = objectAt(m, "userID1");
        r.userID2 = objectAt(m, "userID2");
        r.displayName = objectAt(m, "displayName");
        r.profilePic = objectAt(m, "profilePic");
        r.counter = intAt(m, "counter");
        r.newMessages = intAt(m, "newMessages");
        return r;
    });
}

QList<GalleryImage> RecordArchive::decodeGallery(const QByteArray &archive)
{
    return decodeList<GalleryImage>(archive, [](const QCborMap &m) {
        GalleryImage g;
        g.localFilePath = objectAt(m, "localFilePath");
        g.imageID = objectAt(m, "imageID");
        g.imageURL = objectAt(m, "imageURL");
        g.caption = objectAt(m, "caption");
        g.myTag = intAt(m, "myTag");
        return g;
    });
}

QList<ViewedUser> RecordArchive::decodeViewedUsers(const QByteArray &archive)
{
    return decodeList<ViewedUser>(archive, [](const QCborMap &m) {
        ViewedUser v;
        v.userID = objectAt(m, "userID");
        v.action = objectAt(m, "action");
        return v;
    });
}

} // namespace vk
