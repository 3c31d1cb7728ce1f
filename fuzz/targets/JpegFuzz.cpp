// Fuzz target: the server's check that an upload is a JPEG picture.
#include "server/common/Jpeg.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // A small pixel limit keeps each run fast; the limit's own check is part of what runs.
    const auto image
        = vk::server::Jpeg::decode(std::string_view(reinterpret_cast<const char *>(data), size), 1 << 20);
    if (image && image->rgb.size() != std::size_t(image->width) * std::size_t(image->height) * 3)
        std::abort();
    return 0;
}
