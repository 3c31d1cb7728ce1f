// Maps the fonts the screens name to installed families, and measures text with real font metrics.
#pragma once

#include "platform/text/Font.h"

#include <QFont>
#include <QSizeF>
#include <QStringList>

namespace vk {

class FontBook final
{
public:
    // The installed family and weight that stand in for a named font.
    struct Face
    {
        const char *name;
        const char *family;
        QFont::Weight weight;
    };
    [[nodiscard]] static Face face(const QString &name);
    [[nodiscard]] static QFont qfont(const Font &font);

    // Text broken into lines: each explicit line break starts a line (an empty paragraph is one empty
    // line), longer paragraphs wrap at word boundaries within `width` (0: no limit), at most `maxLines`
    // (0: all). `rest` is the text from the start of the last line kept, `truncated` says text remains.
    struct Wrapped
    {
        QStringList lines;
        QString rest;
        bool truncated = false;
        double width = 0; // of the widest line
    };
    [[nodiscard]] static Wrapped wrap(
        const QStringList &paragraphs, const QFont &font, double width, int maxLines);

    // Size of text laid out within maxWidth (word wrap; 0 lines = unlimited; explicit line breaks kept).
    [[nodiscard]] static QSizeF measure(const QString &text, const Font &font, double maxWidth, int maxLines);
    [[nodiscard]] static double lineHeight(const Font &font);
};

} // namespace vk
