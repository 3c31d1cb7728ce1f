// What the store knows of one kept picture.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vk::server {

enum class PictureKind { Profile, Gallery, Campaign };

struct PictureInfo
{
    std::string id;
    std::optional<std::int64_t> memberId;
    PictureKind kind = PictureKind::Gallery;
    int tag = 0;
    std::string caption;
    std::string etag;
    std::int64_t modifiedAt = 0;
};

} // namespace vk::server
