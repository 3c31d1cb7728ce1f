// Record list archives. Each record is a CBOR map whose keys and value types follow the stored layout:
// objects are text or null, ints are integers, floats are doubles, bools are booleans.
#include "app/model/RecordArchive.h"

#include "app/model/RecordKeys.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborStreamReader>
#include <QCborValue>
#include <optional>

namespace vk {

namespace {

QCborValue stored(const QString &text)
{
    return text.isNull() ? QCborValue(QCborValue::Null) : QCborValue(text);
}

QCborValue stored(int value)
{
    return QCborValue(qint64(value));
}

QCborValue stored(double value)
{
    return QCborValue(value);
}

QCborValue stored(bool value)
{
    return QCborValue(value);
}

void read(const QCborValue &v, QString &text)
{
    text = v.isString() ? v.toString() : QString();
}

void read(const QCborValue &v, int &value)
{
    value = v.isInteger() ? int(v.toInteger()) : 0;
}

void read(const QCborValue &v, double &value)
{
    value = v.isDouble() ? v.toDouble() : (v.isInteger() ? double(v.toInteger()) : 0.0);
}

void read(const QCborValue &v, bool &value)
{
    value = v.isTrue();
}

template<class Record> QByteArray encodeList(const QList<Record> &list)
{
    QCborArray array;
    for (const Record &record : list) {
        QCborMap map;
        for (const RecordKey<Record> &key : recordKeys<Record>())
            std::visit([&](auto field) { map.insert(QLatin1String(key.archive), stored(record.*field)); },
                key.field);
        array.append(map);
    }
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

template<class Record> QList<Record> decodeList(const QByteArray &archive)
{
    QList<Record> list;
    if (const auto records = maps(archive)) {
        for (const QCborMap &map : *records) {
            Record record;
            for (const RecordKey<Record> &key : recordKeys<Record>())
                std::visit([&](auto field) { read(map.value(QLatin1String(key.archive)), record.*field); },
                    key.field);
            list.append(record);
        }
    }
    return list;
}

} // namespace

QByteArray RecordArchive::encode(const QList<MyUser> &list)
{
    return encodeList(list);
}

QByteArray RecordArchive::encode(const QList<MyMatch> &list)
{
    return encodeList(list);
}

QByteArray RecordArchive::encode(const QList<GalleryImage> &list)
{
    return encodeList(list);
}

QByteArray RecordArchive::encode(const QList<ViewedUser> &list)
{
    return encodeList(list);
}

QList<MyUser> RecordArchive::decodeUsers(const QByteArray &archive)
{
    return decodeList<MyUser>(archive);
}

QList<MyMatch> RecordArchive::decodeMatches(const QByteArray &archive)
{
    return decodeList<MyMatch>(archive);
}

QList<GalleryImage> RecordArchive::decodeGallery(const QByteArray &archive)
{
    return decodeList<GalleryImage>(archive);
}

QList<ViewedUser> RecordArchive::decodeViewedUsers(const QByteArray &archive)
{
    return decodeList<ViewedUser>(archive);
}

} // namespace vk
