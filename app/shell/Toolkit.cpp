// The visual toolkit.
#include "app/shell/Toolkit.h"

#include "app/shell/Fonts.h"
#include "platform/animation/Animator.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"

#include <cmath>

namespace vk {

namespace {
const QString kPressKey = QStringLiteral("pressScale");
const QString kMinimizeKey = QStringLiteral("minimize");
const QString kShakeKey = QStringLiteral("shake");
} // namespace

Toolkit::Toolkit(Screen &screen, ImageLibrary &images)
    : m_screen(screen)
    , m_images(images)
{
}

Animator &Toolkit::animator() const
{
    return m_screen.animator();
}

QColor Toolkit::colorWithHexString(const QString &text)
{
    QString s = text.trimmed().toUpper();
    if (s.size() <= 5)
        return Qt::black;
    if (s.startsWith(QLatin1String("0X")))
        s = s.mid(2);
    if (s.size() != 6)
        return Qt::black;
    auto pair = [&](int at) {
        bool ok = false;
        const int value = s.mid(at, 2).toInt(&ok, 16);
        return ok ? value : 0;
    };
    return QColor(pair(0), pair(2), pair(4));
}

void Toolkit::buttonPressAnim(const Ref<View> &view)
{
    animator().spring(view, AnimProperty::Scale, { 0.93, 0.93, 0, 0 }, 15, 100, kPressKey);
}

void Toolkit::buttonReleaseAnim(const Ref<View> &view)
{
    animator().spring(view, AnimProperty::Scale, { 1.0, 1.0, 0, 0 }, 27, 99, kPressKey);
}

void Toolkit::minimizeButton(const Ref<View> &view)
{
    animator().basic(view, AnimProperty::Scale, { 0, 0, 0, 0 }, 0.4, Curve::Default, kMinimizeKey);
}

std::vector<QPointF> Toolkit::shakeCentres(const QPointF &centre)
{
    std::vector<QPointF> centres;
    centres.reserve(300);
    for (int n = 0; n < 300; ++n) {
        const double offset = 10.0 * std::pow(2.71, -0.022 * n) * std::sin(0.12 * n);
        centres.emplace_back(centre.x() - offset, centre.y());
    }
    return centres;
}

void Toolkit::shake(const Ref<View> &view)
{
    if (!view)
        return;
    const QRectF frame = view->frame();
    std::vector<AnimValue> frames;
    for (const QPointF &c : shakeCentres(frame.center()))
        frames.push_back(
            { c.x() - frame.width() / 2, c.y() - frame.height() / 2, frame.width(), frame.height() });
    animator().keyframes(view, AnimProperty::Frame, std::move(frames), 0.8, kShakeKey);
}

QSizeF Toolkit::halfSize(const QString &imageName) const
{
    return m_images.named(imageName).size() / 2;
}

Ref<ImageView> Toolkit::centredHalfSizeImage(const QString &imageName, double top) const
{
    const QSizeF size = halfSize(imageName);
    return ImageView::create(m_images.named(imageName),
        QRectF((m_screen.width() - size.width()) / 2, top, size.width(), size.height()));
}

Ref<Button> Toolkit::halfSizeImageButton(const QString &imageName, const QPointF &origin) const
{
    auto button = Button::create(QRectF(origin, halfSize(imageName)));
    button->setImage(m_images.named(imageName));
    return button;
}

Ref<ImageView> Toolkit::generateTopBar(const QString &title, std::function<void()> action)
{
    auto bar = ImageView::create(
        m_images.named(QStringLiteral("topbarback.png")), QRectF(0, 0, m_screen.width(), 70));
    bar->setUserInteractionEnabled(true);
    auto label = Label::create(QRectF(0, 15, m_screen.width(), 50), title);
    label->setName(QStringLiteral("topBarTitle"));
    label->setBackgroundColor(Qt::transparent);
    label->setTextColor(Qt::white);
    label->setFont(fonts::latoRegular(18));
    label->setAlignment(TextAlignment::Center);
    bar->addSubview(label);
    if (action) {
        auto back = halfSizeImageButton(QStringLiteral("backbutton.png"), QPointF(-15, 5));
        back->setName(QStringLiteral("backButton"));
        back->setAccessibilityLabel(QStringLiteral("Tilbake"));
        back->setCancel(true);
        back->addTarget(ControlEvent::TouchUpInside, [action](Control &) { action(); });
        bar->addSubview(back);
    }
    return bar;
}

} // namespace vk
