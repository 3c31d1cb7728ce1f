// Fuzz target: the match service's full user list.
#include "app/matching/UserList.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QList<vk::VSUser> users = vk::UserList::decode(
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size)));
    (void)users.size();
    return 0;
}
