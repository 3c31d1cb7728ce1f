// The picked-picture pipeline for a 3264 × 2448 camera photo: decode, shrink to 0.35, the local and the
// upload JPEG encodings, against a plain QImage decode, scale and save of the same photo; and the longest
// time the main thread is busy at a stretch while a pick runs through the real picker and pipeline.
#include "app/profile/PicturePipeline.h"
#include "platform/core/QtRunLoop.h"
#include "platform/devices/QtPicturePicker.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

namespace vk {
namespace {

// A photo-like picture: smooth gradients with fine noise, so the JPEG work is that of a real photo.
struct Photo
{
    QTemporaryDir dir;
    QString path;
    QByteArray jpeg;

    Photo()
    {
        QImage picture(3264, 2448, QImage::Format_RGB32);
        QRandomGenerator random(7);
        for (int y = 0; y < picture.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
            for (int x = 0; x < picture.width(); ++x) {
                const int noise = int(random.bounded(24));
                line[x] = qRgb((x * 255 / picture.width() + noise) % 256,
                    (y * 255 / picture.height() + noise) % 256, (128 + noise) % 256);
            }
        }
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "JPEG", 90);
        path = dir.filePath(QStringLiteral("photo.jpg"));
        picture.save(path, "JPEG", 90);
    }
};

Photo &photo()
{
    static Photo shared;
    return shared;
}

void plainScaleAndSave(benchmark::State &state)
{
    const QByteArray &jpeg = photo().jpeg;
    for (auto _ : state) {
        const QImage decoded = QImage::fromData(jpeg, "JPEG");
        const QImage scaled = decoded.scaled(qRound(decoded.width() * 0.35), qRound(decoded.height() * 0.35),
            Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        QByteArray out;
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly);
        scaled.save(&buffer, "JPEG", PicturePipeline::kUploadQuality);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(plainScaleAndSave)->Unit(benchmark::kMillisecond);

void picturePipeline(benchmark::State &state)
{
    QTemporaryDir documents;
    for (auto _ : state) {
        const auto picked = QtPicturePicker::loadPicture(photo().path);
        const auto prepared = PicturePipeline::prepare(*picked, PicturePipeline::newUUID(), documents.path());
        benchmark::DoNotOptimize(prepared->uploadJpeg.data());
    }
}
BENCHMARK(picturePipeline)->Unit(benchmark::kMillisecond);

// A pick as the app runs it: the picker decodes off the main thread, the pipeline runs off it too, and
// the main thread only takes the results. A 1 ms timer on the main thread measures its longest stall.
void mainThreadDuringAPick(benchmark::State &state)
{
    QtRunLoop loop;
    QtPicturePicker picker(loop, QtPicturePicker::fixedFileChooser(photo().path));
    QTemporaryDir documents;
    double longest = 0;
    for (auto _ : state) {
        QElapsedTimer sinceTick;
        double stall = 0;
        QTimer ticker;
        ticker.setInterval(1);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            stall = std::max(stall, sinceTick.nsecsElapsed() / 1e6);
            sinceTick.restart();
        });
        QEventLoop events;
        sinceTick.start();
        ticker.start();
        picker.pickFromLibrary([&](std::optional<QImage> picked) {
            loop.background<std::optional<PreparedPicture>>(
                [picked, &documents] {
                    return PicturePipeline::prepare(*picked, PicturePipeline::newUUID(), documents.path());
                },
                [&](std::optional<PreparedPicture>) { events.quit(); });
        });
        events.exec();
        longest = std::max(longest, stall);
    }
    state.counters["longest_main_stall_ms"] = longest;
}
BENCHMARK(mainThreadDuringAPick)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
} // namespace vk

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    vk::photo();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
