// Records read from the match service's JSON answers, by the answer keys of each record's key table.
#pragma once

#include <QJsonValue>

namespace vk {

class RecordJson final
{
public:
    // The record under its answer keys, texts cut to their limits; a field without an answer key stays
    // empty, and a missing or damaged value reads as empty, 0 or false.
    template<class Record> [[nodiscard]] static Record read(const QJsonValue &object);
};

} // namespace vk
