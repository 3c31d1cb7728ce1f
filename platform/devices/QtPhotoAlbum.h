// The product's photo album: JPEG files in the user's Pictures directory.
#pragma once

#include "platform/devices/PhotoAlbum.h"

#include <QString>

namespace vk {

class QtPhotoAlbum final : public PhotoAlbum
{
public:
    // An empty directory means the user's standard Pictures directory.
    explicit QtPhotoAlbum(QString directory = {});

    bool save(const QImage &picture) override;
    [[nodiscard]] QString directory() const { return m_directory; }

private:
    QString m_directory;
};

} // namespace vk
