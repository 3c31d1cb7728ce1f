// Lenient readers of JSON answers: numbers that come as text, booleans that come as numbers, nulls.
#pragma once

#include <QJsonValue>
#include <QString>

namespace vk::json {

// A text value; numbers are written as text; null, absent or other values give a null text.
[[nodiscard]] QString text(const QJsonValue &value);
// The integer value of a number (cut towards zero, held to the range of int) or numeric text (leading
// digits; 0 beyond the range of int), else 0.
[[nodiscard]] int integer(const QJsonValue &value);
// A number as integer(): cut towards zero and held to the range of int.
[[nodiscard]] int clampedInteger(double d);
// The float value of a number or numeric text, else 0.
[[nodiscard]] double number(const QJsonValue &value);
// The truth value of a boolean, number (non-zero) or text ("true", "yes", a non-zero number).
[[nodiscard]] bool truth(const QJsonValue &value);
// True when the value is present and not null.
[[nodiscard]] bool present(const QJsonValue &value);

} // namespace vk::json
