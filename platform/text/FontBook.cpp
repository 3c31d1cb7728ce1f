// Font table and text measurement.
#include "platform/text/FontBook.h"

#include <QFontMetricsF>
#include <QTextLayout>
#include <cmath>

namespace vk {

namespace {
// The one table of font substitutes: Lato is packaged; the others are close free families from Debian.
constexpr FontBook::Face kFaces[] = {
    { "Lato-Regular", "Lato", QFont::Normal },
    { "Lato-Bold", "Lato", QFont::Bold },
    { "Lato-Light", "Lato", QFont::Light },
    { "Ubuntu-Light", "Open Sans", QFont::Light },
    { "Ubuntu", "Open Sans", QFont::Normal },
    { "HelveticaNeue-Light", "Roboto", QFont::Light },
    { "HelveticaNeue-Medium", "Roboto", QFont::Medium },
    { "HelveticaNeue-Bold", "Roboto", QFont::Bold },
    { "HelveticaNeue", "Roboto", QFont::Normal },
};
} // namespace

FontBook::Face FontBook::face(const QString &name)
{
    // Names are compared exactly, case included.
    for (const Face &f : kFaces) {
        if (name == QLatin1String(f.name))
            return f;
    }
    // Any unknown name falls back to the table's last entry, HelveticaNeue as Roboto Normal, so
    // that entry has to stay last.
    return kFaces[std::size(kFaces) - 1];
}

QFont FontBook::qfont(const Font &font)
{
    const Face f = face(font.name);
    QFont q(QString::fromLatin1(f.family));
    // The weight comes from the table. The pixel size set below is rounded and kept at least 1, so
    // 16.4 gives 16 and 0.3 gives 1.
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

FontBook::Wrapped FontBook::wrap(const QStringList &paragraphs, const QFont &font, double width, int maxLines)
{
    Wrapped result;
    // A width of zero or less means no wrapping limit.
    const double lineWidth = width > 0 ? width : 1e6;
    // A maxLines of zero or less means no line limit.
    auto full = [&] { return maxLines > 0 && int(result.lines.size()) >= maxLines; };
    for (int p = 0; p < paragraphs.size(); ++p) {
        // Being full while a paragraph is still to come marks the result truncated, even when that
        // paragraph is empty.
        if (full()) {
            result.truncated = true;
            break;
        }
        const QString &paragraph = paragraphs[p];
        const qsizetype linesBefore = result.lines.size();
        QTextLayout layout(paragraph, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (;;) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            // The layout is asked for one line more than fits, and that extra line shows text
            // remains. With maxLines 2, a paragraph that wraps into three lines keeps two and sets
            // truncated.
            line.setLineWidth(lineWidth);
            if (full()) {
                result.truncated = true;
                break;
            }
            result.lines << paragraph.mid(line.textStart(), line.textLength());
            // rest holds the paragraph from the start of the last kept line. After truncation it
            // is the last shown line plus everything cut from that paragraph.
            result.rest = paragraph.mid(line.textStart());
            // width is the widest line over all paragraphs, not only the current one.
            result.width = std::max(result.width, line.naturalTextWidth());
        }
        layout.endLayout();
        // An empty paragraph is one empty line, whether or not the layout made a line for it.
        if (paragraph.isEmpty() && result.lines.size() == linesBefore && !full()) {
            result.lines << QString();
            result.rest.clear();
        }
        if (result.truncated)
            break;
    }
    return result;
}

QSizeF FontBook::measure(const QString &text, const Font &font, double maxWidth, int maxLines)
{
    // Empty text measures 0 by 0, not the height of one empty line.
    if (text.isEmpty())
        return { 0, 0 };
    const QFont q = qfont(font);
    // Splitting on newlines makes "a\n" two paragraphs; the second is empty and still counts as a
    // line.
    const Wrapped wrapped = wrap(text.split(QLatin1Char('\n')), q, maxWidth, maxLines);
    // The height is the line count times the line spacing, rounded up: three lines at 19.2 give
    // 57.6, then 58.
    return { std::ceil(wrapped.width),
        std::ceil(double(wrapped.lines.size()) * QFontMetricsF(q).lineSpacing()) };
}

} // namespace vk
