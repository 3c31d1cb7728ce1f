// Test PicturePicker: holds the open pick until the test answers it with a picture or a cancel.
#pragma once

#include "platform/devices/PicturePicker.h"

#include <QStringList>

namespace vk {

class FakePicturePicker final : public PicturePicker
{
public:
    enum class Source { None, Library, Camera };

    [[nodiscard]] bool isCameraAvailable() const override { return m_cameraAvailable; }
    void pickFromLibrary(PictureHandler done) override { open(Source::Library, std::move(done)); }
    void takePhoto(PictureHandler done) override { open(Source::Camera, std::move(done)); }
    // The next pick answers at once with this file's picture.
    void setOverride(const QString &path) override { m_override = path; }

    // Test side.
    void setCameraAvailable(bool available) { m_cameraAvailable = available; }
    [[nodiscard]] Source openSource() const { return m_handler ? m_source : Source::None; }
    [[nodiscard]] bool isOpen() const { return bool(m_handler); }
    // Answers the open pick (none = the member cancelled); false when none is open.
    bool answer(std::optional<QImage> picture)
    {
        if (!m_handler)
            return false;
        PictureHandler handler = std::exchange(m_handler, nullptr);
        handler(std::move(picture));
        return true;
    }

private:
    void open(Source source, PictureHandler done)
    {
        m_source = source;
        if (m_override) {
            const QImage picture(*std::exchange(m_override, std::nullopt));
            done(picture.isNull() ? std::nullopt : std::optional<QImage>(picture));
            return;
        }
        m_handler = std::move(done);
    }

    bool m_cameraAvailable = false;
    Source m_source = Source::None;
    PictureHandler m_handler;
    std::optional<QString> m_override;
};

} // namespace vk
