// Maps the fonts the screens name to installed families, and measures text with real font metrics.
#pragma once

#include "platform/text/Font.h"

#include <QFont>
#include <QSizeF>

namespace vk {

class FontBook final {
public:
    // The installed family and weight that stand in for a named font.
    struct Face {
        const char *name;
        const char *family;
        QFont::Weight weight;
    };
    [[nodiscard]] static Face face(const QString &name);
    [[nodiscard]] static QFont qfont(const Font &font);

    // Size of text laid out within maxWidth (word wrap; 0 lines = unlimited; explicit line breaks kept).
    [[nodiscard]] static QSizeF measure(const QString &text, const Font &font, double maxWidth, int maxLines);
    [[nodiscard]] static double lineHeight(const Font &font);
};

} // namespace vk
