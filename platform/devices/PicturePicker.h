// Picking a still picture from the photo library or taking one with the camera.
#pragma once

#include <QImage>
#include <QString>
#include <functional>
#include <optional>

namespace vk {

class PicturePicker
{
public:
    // None means the member cancelled (or nothing usable was picked).
    using PictureHandler = std::function<void(std::optional<QImage>)>;

    virtual ~PicturePicker() = default;

    [[nodiscard]] virtual bool isCameraAvailable() const = 0;
    // `done` runs later on the main thread.
    virtual void pickFromLibrary(PictureHandler done) = 0;
    virtual void takePhoto(PictureHandler done) = 0;

    // The automation driver's pickPicture: the next pick (library or camera) answers with this file.
    virtual void setOverride(const QString &path) = 0;
};

} // namespace vk
