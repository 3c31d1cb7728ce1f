// The user's photo album, where camera pictures are also kept.
#pragma once

#include <QImage>

namespace vk {

class PhotoAlbum
{
public:
    virtual ~PhotoAlbum() = default;
    virtual bool save(const QImage &picture) = 0;
};

} // namespace vk
