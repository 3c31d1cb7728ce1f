// The app's typefaces.
#include "app/shell/Fonts.h"

namespace vk::fonts {

// Each helper only passes a fixed face name and the size to Font::named, so the name must match
// what the bundled font files register.
Font ubuntu(double size)
{
    return Font::named(QStringLiteral("Ubuntu"), size);
}

Font ubuntuLight(double size)
{
    return Font::named(QStringLiteral("Ubuntu-Light"), size);
}

Font latoRegular(double size)
{
    return Font::named(QStringLiteral("Lato-Regular"), size);
}

Font latoBold(double size)
{
    return Font::named(QStringLiteral("Lato-Bold"), size);
}

// Every weight is its own named face, so changing a weight means changing the name, not a
// parameter.
Font helvetica(double size)
{
    return Font::named(QStringLiteral("HelveticaNeue"), size);
}

Font helveticaLight(double size)
{
    return Font::named(QStringLiteral("HelveticaNeue-Light"), size);
}

Font helveticaMedium(double size)
{
    return Font::named(QStringLiteral("HelveticaNeue-Medium"), size);
}

Font helveticaBold(double size)
{
    return Font::named(QStringLiteral("HelveticaNeue-Bold"), size);
}

} // namespace vk::fonts
