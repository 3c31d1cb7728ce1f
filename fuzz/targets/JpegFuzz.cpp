// Fuzz target: the server's check that an upload is a JPEG picture.
#include "server/common/Jpeg.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // Small limits keep each run fast; the limits' own checks are part of what runs. Every other input is
    // decoded at a fraction of its size.
    vk::server::Jpeg::Limits limits;
    limits.maxPixels = 1 << 20;
    limits.maxMemoryBytes = 8 << 20;
    limits.keptSide = size % 2 == 0 ? 0 : 64;
    const auto decoded
        = vk::server::Jpeg::decode(std::string_view(reinterpret_cast<const char *>(data), size), limits);
    const auto &image = decoded.image;
    if (decoded && image.rgb.size() != std::size_t(image.width) * std::size_t(image.height) * 3)
        std::abort();
    return 0;
}
