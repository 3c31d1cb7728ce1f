// Fuzz target: the school list answer, taken into the pickers' lists as the school picker does.
#include "app/profile/PickerLists.h"
#include "platform/net/HttpResponse.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    vk::HttpResponse response;
    response.status = 200;
    response.body = QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
    vk::MemberLists member;
    vk::PickerLists::setSchools(
        member, vk::PickerLists::schoolNames(response.json()[QLatin1String("schools")]));
    return 0;
}
