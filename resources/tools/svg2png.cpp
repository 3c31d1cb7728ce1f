// Build-time tool: renders one SVG to a PNG of the SVG's own pixel size (or a given square size) on a
// transparent background.
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>

#include <cstdio>
#include <cstdlib>

namespace {

// QtSvg drops elements it does not understand with only a warning; the artwork must fail loudly instead.
int svgWarningCount = 0;

void countSvgWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    const bool fromSvg = qstrcmp(context.category, "qt.svg") == 0;
    if (fromSvg && type != QtDebugMsg && type != QtInfoMsg)
        ++svgWarningCount;
    // Other chatter (such as the offscreen platform's runtime-directory notice) would only clutter the build.
    if (fromSvg || type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

// A missing font silently falls back to another one, which would bake a wrong wordmark into the app.
bool hasAllFonts(const QString &svgPath)
{
    QFile file(svgPath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QString text = QString::fromUtf8(file.readAll());
    const QStringList installed = QFontDatabase::families();
    static const QRegularExpression fontFamily(QStringLiteral("font-family=\"([^\"]+)\""));
    bool ok = true;
    for (auto it = fontFamily.globalMatch(text); it.hasNext();) {
        const QString family = it.next().captured(1);
        if (!installed.contains(family, Qt::CaseInsensitive)) {
            std::fprintf(stderr, "svg2png: font \"%s\" is not installed\n", qPrintable(family));
            ok = false;
        }
    }
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: svg2png INPUT.svg OUTPUT.png [SIZE]\n");
        return 2;
    }
    // A square of SIZE pixels (the application icon's sizes); otherwise the SVG's own size.
    const int side = argc == 4 ? std::atoi(argv[3]) : 0;
    if (argc == 4 && (side < 1 || side > 4096)) {
        std::fprintf(stderr, "svg2png: SIZE is a whole number of pixels\n");
        return 2;
    }
    // Text in the artwork needs the font database, which needs a GUI application, but never a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(countSvgWarnings);
    QGuiApplication app(argc, argv);

    const QString input = QString::fromLocal8Bit(argv[1]);
    const QString output = QString::fromLocal8Bit(argv[2]);
    if (!hasAllFonts(input))
        return 1;
    QSvgRenderer renderer(input);
    const QSize size = side > 0 ? QSize(side, side) : renderer.defaultSize();
    if (!renderer.isValid() || renderer.defaultSize().isEmpty()) {
        std::fprintf(stderr, "svg2png: %s is not a valid SVG with a width and height\n", argv[1]);
        return 1;
    }

    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHints(
            QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
        renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    }
    if (svgWarningCount > 0) {
        std::fprintf(stderr, "svg2png: %s refers to something the renderer cannot resolve\n", argv[1]);
        return 1;
    }
    if (!image.convertToFormat(QImage::Format_ARGB32).save(output, "PNG")) {
        std::fprintf(stderr, "svg2png: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
