// Time per frame of the renderer on the CPU: 500 views, 50 of them animating (frame, alpha, scale) on a
// manual clock advanced one frame per iteration; the items are brought in step, then the frame is drawn.
#include "platform/animation/Animator.h"
#include "platform/core/ManualClock.h"
#include "platform/render/QuickRenderer.h"
#include "platform/ui/ImageLibrary.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <benchmark/benchmark.h>

namespace vk {
namespace {

constexpr int kViews = 500;
constexpr int kAnimated = 50;
constexpr double kFrame = 1.0 / 60.0;

// Rows of cells, each a coloured view with a label and a picture: the shape of a busy app screen.
struct Scene
{
    ManualClock clock;
    Screen screen { clock, QSizeF(375, 667) };
    ImageLibrary images;
    QuickRenderer renderer { screen, images };
    std::vector<Ref<View>> all;

    Scene()
    {
        QImage picture(80, 80, QImage::Format_ARGB32_Premultiplied);
        picture.fill(QColor(0x17, 0x97, 0xBA));
        const Image image = Image::fromImage(picture);
        auto root = View::create(screen.bounds());
        root->setBackgroundColor(Qt::white);
        screen.window()->addSubview(root);
        all.push_back(root);
        for (int row = 0; int(all.size()) < kViews; ++row) {
            auto cell = View::create(QRectF(5, 5 + (row % 20) * 33, 365, 30));
            cell->setBackgroundColor(QColor::fromHsv((row * 37) % 360, 60, 240));
            cell->setCornerRadius(row % 3 == 0 ? 6 : 0);
            root->addSubview(cell);
            all.push_back(cell);
            for (int i = 0; i < 8 && int(all.size()) < kViews; ++i) {
                Ref<View> child;
                if (i % 2 == 0) {
                    auto label = Label::create(
                        QRectF(5 + i * 45, 2, 40, 26), QStringLiteral("L%1").arg(row * 8 + i));
                    label->setFont(Font::named(QStringLiteral("Lato-Regular"), 12));
                    child = label;
                } else {
                    child = ImageView::create(image, QRectF(5 + i * 45, 2, 26, 26));
                }
                cell->addSubview(child);
                all.push_back(child);
            }
        }
        renderer.show();
        renderer.sync();
        // Fifty views, spread over the tree, animate for as long as the benchmark runs.
        Animator &animator = screen.animator();
        for (int i = 0; i < kAnimated; ++i) {
            const Ref<View> &view = all[size_t(1 + i * (kViews - 1) / kAnimated)];
            const QRectF f = view->frame();
            switch (i % 3) {
            case 0:
                animator.basic(view, AnimProperty::Frame, { f.x() + 200, f.y() + 50, f.width(), f.height() },
                    1e6, Curve::Linear, QStringLiteral("move"));
                break;
            case 1:
                animator.basic(
                    view, AnimProperty::Alpha, { 0, 0, 0, 0 }, 1e6, Curve::Linear, QStringLiteral("fade"));
                break;
            default:
                animator.basic(
                    view, AnimProperty::Scale, { 3, 3, 0, 0 }, 1e6, Curve::Linear, QStringLiteral("grow"));
                break;
            }
        }
    }
};

void BM_SyncAnimatedFrame(benchmark::State &state)
{
    Scene s;
    for (auto _ : state) {
        s.clock.advance(kFrame);
        s.renderer.sync();
    }
    state.counters["views"] = double(s.all.size());
    state.counters["items"] = s.renderer.itemCount();
}
BENCHMARK(BM_SyncAnimatedFrame)->Unit(benchmark::kMicrosecond);

void BM_SyncAndDrawAnimatedFrame(benchmark::State &state)
{
    Scene s;
    for (auto _ : state) {
        s.clock.advance(kFrame);
        // grabWindow brings the items in step and draws the whole frame offscreen.
        benchmark::DoNotOptimize(s.renderer.grab());
    }
    state.counters["views"] = double(s.all.size());
}
BENCHMARK(BM_SyncAndDrawAnimatedFrame)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace vk

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    vk::QuickRenderer::prepareApplication();
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
