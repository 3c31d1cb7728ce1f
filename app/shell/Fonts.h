// The app's typefaces, by the names the bundled font files register.
#pragma once

#include "platform/text/Font.h"

namespace vk::fonts {

[[nodiscard]] Font ubuntu(double size);
[[nodiscard]] Font ubuntuLight(double size);
[[nodiscard]] Font latoRegular(double size);
[[nodiscard]] Font latoBold(double size);
[[nodiscard]] Font helvetica(double size);
[[nodiscard]] Font helveticaLight(double size);
[[nodiscard]] Font helveticaMedium(double size);
[[nodiscard]] Font helveticaBold(double size);

} // namespace vk::fonts
