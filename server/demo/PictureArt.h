// Generated demo pictures: a soft gradient, a glowing disc and the member's initial drawn in dots.
#pragma once

#include "server/common/Jpeg.h"

#include <cstdint>
#include <string_view>

namespace vk::server {

class PictureArt final
{
public:
    // The same seed and initial always give the same picture.
    [[nodiscard]] static Jpeg::Image render(std::uint32_t seed, char32_t initial, int width, int height);
    // The first letter of a name in upper case (A–Z, Æ, Ø, Å), or 0 when it has none of those.
    [[nodiscard]] static char32_t initialOf(std::string_view utf8Name);
};

} // namespace vk::server
