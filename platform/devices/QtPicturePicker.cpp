// Library pictures through an injected file chooser; camera pictures through QCamera and QImageCapture.
#include "platform/devices/QtPicturePicker.h"

#include "platform/core/RunLoop.h"

#include <QCamera>
#include <QImageCapture>
#include <QImageReader>
#include <QLoggingCategory>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QTimer>

namespace vk {

namespace {
Q_LOGGING_CATEGORY(lcPicker, "vk.picker")
constexpr int kCameraTimeoutMs = 15000;
} // namespace

// One camera shot under way: the session objects live until the picture (or an error) arrives.
struct QtPicturePicker::Capture
{
    // The session links the camera to the image capture; done holds the member's handler until
    // finish moves it out.
    QMediaCaptureSession session;
    QCamera camera;
    QImageCapture imageCapture;
    QTimer timeout;
    PictureHandler done;
};

QtPicturePicker::QtPicturePicker(RunLoop &loop, FileChooser chooser)
    : m_loop(loop)
    , m_chooser(std::move(chooser))
{
}

QtPicturePicker::~QtPicturePicker() = default;

QtPicturePicker::FileChooser QtPicturePicker::fixedFileChooser(const QString &path)
{
    // Answers at once, within the chooser call: an empty path means cancelled, and any other path
    // is offered as the pick every time.
    return [path](std::function<void(std::optional<QString>)> chosen) {
        chosen(path.isEmpty() ? std::nullopt : std::optional<QString>(path));
    };
}

std::optional<QImage> QtPicturePicker::loadPicture(const QString &path)
{
    QImageReader reader(path);
    // Applies the orientation stored in the file, so camera pictures come out upright.
    reader.setAutoTransform(true);
    QImage image = reader.read();
    // Anything Qt cannot decode counts as nothing usable and answers none.
    if (image.isNull()) {
        qCInfo(lcPicker).noquote() << "not a picture:" << path << reader.errorString();
        return std::nullopt;
    }
    return image;
}

bool QtPicturePicker::isCameraAvailable() const
{
    // Any video input counts as a camera.
    return !QMediaDevices::videoInputs().isEmpty();
}

void QtPicturePicker::answer(PictureHandler done, std::optional<QImage> picture)
{
    // Posted so the handler always runs later, never inside the caller's own call, and not at all
    // once the picker is gone.
    m_loop.post([alive = std::weak_ptr<bool>(m_alive), done = std::move(done), picture = std::move(picture)] {
        if (alive.lock() && done)
            done(picture);
    });
}

void QtPicturePicker::answerWithFile(PictureHandler done, const QString &path)
{
    // Decoding a camera-sized file takes long enough to stall the screen: it runs off the main thread.
    m_loop.background<std::optional<QImage>>([path] { return loadPicture(path); },
        [alive = std::weak_ptr<bool>(m_alive), done = std::move(done)](std::optional<QImage> picture) {
            if (alive.lock() && done)
                done(std::move(picture));
        });
}

bool QtPicturePicker::takeOverride(PictureHandler &done)
{
    if (!m_override)
        return false;
    // The override is cleared as it is taken, so it answers exactly one pick, library or camera.
    const QString path = *std::exchange(m_override, std::nullopt);
    answerWithFile(std::move(done), path);
    return true;
}

void QtPicturePicker::pickFromLibrary(PictureHandler done)
{
    if (takeOverride(done))
        return;
    // Without a chooser, every library pick is answered as cancelled.
    if (!m_chooser) {
        answer(std::move(done), std::nullopt);
        return;
    }
    m_chooser([this, alive = std::weak_ptr<bool>(m_alive), done = std::move(done)](
                  std::optional<QString> path) mutable {
        // The chooser may answer after the picker is gone; then nothing runs.
        if (!alive.lock())
            return;
        if (path)
            answerWithFile(std::move(done), *path);
        else
            answer(std::move(done), std::nullopt);
    });
}

void QtPicturePicker::takePhoto(PictureHandler done)
{
    if (takeOverride(done))
        return;
    // One shot at a time: a request while another is under way, or with no camera, answers none.
    if (!isCameraAvailable() || m_capture) {
        answer(std::move(done), std::nullopt);
        return;
    }
    m_capture = std::make_unique<Capture>();
    Capture &capture = *m_capture;
    capture.done = std::move(done);
    capture.session.setCamera(&capture.camera);
    capture.session.setImageCapture(&capture.imageCapture);

    // Ends the shot once, whichever of picture, error or time-out comes first.
    auto finish = [this](std::optional<QImage> picture) {
        // Returns once the shot's objects are gone; a later signal before then finds the handler
        // already moved out, and answer skips an empty handler.
        if (!m_capture)
            return;
        PictureHandler handler = std::move(m_capture->done);
        m_capture->camera.stop();
        // The session objects are inside one of their own signals here; let go of them afterwards.
        m_loop.post([this, alive = std::weak_ptr<bool>(m_alive)] {
            if (alive.lock())
                m_capture.reset();
        });
        answer(std::move(handler), std::move(picture));
    };
    QObject::connect(&capture.imageCapture, &QImageCapture::readyForCaptureChanged, &capture.imageCapture,
        [&capture](bool ready) {
            // Captures as soon as the camera is ready, so a shot needs no further input.
            if (ready)
                capture.imageCapture.capture();
        });
    QObject::connect(&capture.imageCapture, &QImageCapture::imageCaptured, &capture.imageCapture,
        [finish](int, const QImage &image) { finish(image); });
    QObject::connect(&capture.imageCapture, &QImageCapture::errorOccurred, &capture.imageCapture,
        [finish](int, QImageCapture::Error, const QString &message) {
            qCWarning(lcPicker).noquote() << "camera capture failed:" << message;
            finish(std::nullopt);
        });
    QObject::connect(&capture.camera, &QCamera::errorOccurred, &capture.camera,
        [finish](QCamera::Error, const QString &message) {
            qCWarning(lcPicker).noquote() << "camera failed:" << message;
            finish(std::nullopt);
        });
    // After 15 s with neither a picture nor an error, the shot ends with none.
    capture.timeout.setSingleShot(true);
    QObject::connect(
        &capture.timeout, &QTimer::timeout, &capture.timeout, [finish] { finish(std::nullopt); });
    capture.timeout.start(kCameraTimeoutMs);
    // Started last, after every connection, so no early signal from the camera is missed.
    capture.camera.start();
}

} // namespace vk
