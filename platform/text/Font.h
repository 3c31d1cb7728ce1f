// A font as the screens name it ("Lato-Regular", 16).
#pragma once

#include <QString>

namespace vk {

struct Font
{
    QString name = QStringLiteral("HelveticaNeue");
    double size = 17;

    bool operator==(const Font &) const = default;
    static Font named(const QString &name, double size) { return { name, size }; }
    static Font system(double size) { return { QStringLiteral("HelveticaNeue"), size }; }
    static Font boldSystem(double size) { return { QStringLiteral("HelveticaNeue-Bold"), size }; }
};

} // namespace vk
