// Each record's keys, written once: per field its key in the stored archives and in the sign-in answer.
#pragma once

#include "app/model/Records.h"

#include <span>
#include <variant>

namespace vk {

template<class Record> struct RecordKey
{
    const char *archive;
    const char *answer; // none when the sign-in answer does not carry the field
    std::variant<QString Record::*, int Record::*, double Record::*, bool Record::*> field;
};

// The keys of a record, in the order its archive stores them.
template<class Record> [[nodiscard]] std::span<const RecordKey<Record>> recordKeys();
template<> std::span<const RecordKey<MyUser>> recordKeys<MyUser>();
template<> std::span<const RecordKey<MyMatch>> recordKeys<MyMatch>();
template<> std::span<const RecordKey<GalleryImage>> recordKeys<GalleryImage>();
template<> std::span<const RecordKey<ViewedUser>> recordKeys<ViewedUser>();

} // namespace vk
