// JPEG through libjpeg: decoding uploads to prove they are pictures, and encoding pixels.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vk::server {

class Jpeg final
{
public:
    struct Image
    {
        int width = 0;
        int height = 0;
        std::vector<unsigned char> rgb; // width * height * 3
    };

    // Decodes a JPEG file; none when it is not one, is damaged, or is larger than maxPixels.
    [[nodiscard]] static std::optional<Image> decode(std::string_view bytes, long maxPixels = 25'000'000);
    [[nodiscard]] static std::string encode(const Image &image, int quality = 85);
};

} // namespace vk::server
