// Fuzz target: the CBOR archives of record lists. What decodes must store again as the same archive, or a
// list restored at start-up would change each time it is stored (compared as bytes: NaN is not == NaN).
#include "app/model/RecordArchive.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {
template<typename List> void roundTrip(const QByteArray &archive, List (*decode)(const QByteArray &))
{
    const QByteArray stored = vk::RecordArchive::encode(decode(archive));
    if (vk::RecordArchive::encode(decode(stored)) != stored)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray archive(reinterpret_cast<const char *>(data), qsizetype(size));
    roundTrip(archive, &vk::RecordArchive::decodeUsers);
    roundTrip(archive, &vk::RecordArchive::decodeMatches);
    roundTrip(archive, &vk::RecordArchive::decodeGallery);
    roundTrip(archive, &vk::RecordArchive::decodeViewedUsers);
    return 0;
}
