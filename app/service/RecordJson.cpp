// Records read from the match service's JSON answers.
#include "app/service/RecordJson.h"

#include "app/model/RecordKeys.h"
#include "app/service/FieldLimits.h"
#include "app/service/JsonFields.h"

namespace vk {

namespace {

// Text fields go through limits::text, which takes the whole object and the key and does the
// cutting itself; the other overloads below read only the single value.
void readField(const QJsonValue &object, QLatin1String key, QString &text)
{
    text = limits::text(object, key);
}

void readField(const QJsonValue &object, QLatin1String key, int &value)
{
    value = json::integer(object[key]);
}

void readField(const QJsonValue &object, QLatin1String key, double &value)
{
    value = json::number(object[key]);
}

void readField(const QJsonValue &object, QLatin1String key, bool &value)
{
    value = json::truth(object[key]);
}

} // namespace

template<class Record> Record RecordJson::read(const QJsonValue &object)
{
    Record record;
    // The overload of readField is chosen at compile time from the member type of whichever field
    // pointer the key's variant holds.
    for (const RecordKey<Record> &key : recordKeys<Record>()) {
        // A key without an answer name is skipped, so that field keeps the value a
        // default-constructed record gives it.
        if (key.answer)
            std::visit(
                [&](auto field) { readField(object, QLatin1String(key.answer), record.*field); }, key.field);
    }
    return record;
}

// The template body lives only in this file, so each record type read elsewhere needs its explicit
// instantiation here.
template MyUser RecordJson::read<MyUser>(const QJsonValue &);
template MyMatch RecordJson::read<MyMatch>(const QJsonValue &);
template GalleryImage RecordJson::read<GalleryImage>(const QJsonValue &);

} // namespace vk
