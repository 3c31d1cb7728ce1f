// Fuzz target: the answer about the member's recruits.
#include "app/recruitment/RecruitmentsAnswer.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    (void)vk::RecruitmentsAnswer::read(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    return 0;
}
