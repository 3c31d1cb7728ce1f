// The product's picture picker: a file chooser given by main for the library, QtMultimedia for the camera.
#pragma once

#include "platform/devices/PicturePicker.h"

#include <memory>

namespace vk {

class RunLoop;

class QtPicturePicker final : public PicturePicker
{
public:
    // Shows the member a way to choose a picture file and answers with its path, or none when cancelled.
    // The app has no widgets, so main passes one backed by the renderer's file dialog.
    using FileChooser = std::function<void(std::function<void(std::optional<QString>)>)>;

    QtPicturePicker(RunLoop &loop, FileChooser chooser);
    ~QtPicturePicker() override;

    // A chooser that always answers with `path` (headless runs: a picture file from the config);
    // an empty path answers as a cancel.
    [[nodiscard]] static FileChooser fixedFileChooser(const QString &path);
    // Reads a still picture, turned upright by its EXIF orientation; none when it is not a picture.
    [[nodiscard]] static std::optional<QImage> loadPicture(const QString &path);

    [[nodiscard]] bool isCameraAvailable() const override;
    void pickFromLibrary(PictureHandler done) override;
    void takePhoto(PictureHandler done) override;
    void setOverride(const QString &path) override { m_override = path; }

private:
    struct Capture;

    void answer(PictureHandler done, std::optional<QImage> picture);
    void answerWithFile(PictureHandler done, const QString &path);
    [[nodiscard]] bool takeOverride(PictureHandler &done);

    RunLoop &m_loop;
    FileChooser m_chooser;
    std::optional<QString> m_override;
    std::unique_ptr<Capture> m_capture;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace vk
