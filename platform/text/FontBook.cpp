// Font table and text measurement.
#include "platform/text/FontBook.h"

#include <QFontMetricsF>
#include <QTextLayout>
#include <cmath>

namespace vk {

namespace {
// The one table of font substitutes: Lato is packaged; the others are close free families from Debian.
constexpr FontBook::Face kFaces[] = {
    {"Lato-Regular", "Lato", QFont::Normal},
    {"Lato-Bold", "Lato", QFont::Bold},
    {"Lato-Light", "Lato", QFont::Light},
    {"Ubuntu-Light", "Open Sans", QFont::Light},
    {"Ubuntu", "Open Sans", QFont::Normal},
    {"HelveticaNeue-Light", "Roboto", QFont::Light},
    {"HelveticaNeue-Medium", "Roboto", QFont::Medium},
    {"HelveticaNeue-Bold", "Roboto", QFont::Bold},
    {"HelveticaNeue", "Roboto", QFont::Normal},
};
} // namespace

FontBook::Face FontBook::face(const QString &name)
{
    for (const Face &f : kFaces) {
        if (name == QLatin1String(f.name))
            return f;
    }
    return kFaces[std::size(kFaces) - 1];
}

QFont FontBook::qfont(const Font &font)
{
    const Face f = face(font.name);
    QFont q(QString::fromLatin1(f.family));
    q.setWeight(f.weight);
    // One point of the app is one logical pixel of the window.
    q.setPixelSize(std::max(1, int(std::lround(font.size))));
    q.setHintingPreference(QFont::PreferNoHinting);
    return q;
}

double FontBook::lineHeight(const Font &font)
{
    return QFontMetricsF(qfont(font)).lineSpacing();
}

QSizeF FontBook::measure(const QString &text, const Font &font, double maxWidth, int maxLines)
{
    const QFont q = qfont(font);
    const QFontMetricsF metrics(q);
    if (text.isEmpty())
        return {0, 0};
    const double width = maxWidth > 0 ? maxWidth : 1e6;
    double usedWidth = 0;
    int lines = 0;
    const QStringList paragraphs = text.split(QLatin1Char('\n'));
    for (const QString &paragraph : paragraphs) {
        QTextLayout layout(paragraph, q);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (;;) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(width);
            usedWidth = std::max(usedWidth, line.naturalTextWidth());
            ++lines;
            if (maxLines > 0 && lines >= maxLines)
                break;
        }
        layout.endLayout();
        if (maxLines > 0 && lines >= maxLines)
            break;
    }
    return {std::ceil(usedWidth), std::ceil(lines * metrics.lineSpacing())};
}

} // namespace vk
