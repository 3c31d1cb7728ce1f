// Lenient JSON readers.
#include "app/service/JsonFields.h"

#include <QRegularExpression>
#include <cmath>
#include <limits>

namespace vk::json {

namespace {
// Converting a double outside the target's range is undefined: an answer's 1e300 must not reach such a cast.
bool isWhole64(double d)
{
    // Both bounds are exact powers of two, so the comparisons are exact; the lower bound is the
    // least qint64 and is included. NaN fails every comparison and so counts as not whole.
    return d >= -0x1p63 && d < 0x1p63 && d == std::trunc(d);
}
} // namespace

// Whole numbers are written through qint64, so 1e6 becomes "1000000", whereas the default double
// formatting gives "1e+06". Non-whole numbers such as 2.5 give "2.5", and booleans give "1" or
// "0".
QString text(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    if (value.isDouble()) {
        const double d = value.toDouble();
        return isWhole64(d) ? QString::number(qint64(d)) : QString::number(d);
    }
    if (value.isBool())
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    return QString();
}

// NaN gives 0, and values beyond the range stick to its ends: 3e9 gives INT_MAX. Values inside the
// range are cut towards zero, so -2.7 gives -2.
int clampedInteger(double d)
{
    if (std::isnan(d))
        return 0;
    constexpr int low = std::numeric_limits<int>::min();
    constexpr int high = std::numeric_limits<int>::max();
    return d <= low ? low : d >= high ? high : int(d);
}

int integer(const QJsonValue &value)
{
    if (value.isDouble())
        return clampedInteger(value.toDouble());
    if (value.isBool())
        return value.toBool() ? 1 : 0;
    if (value.isString()) {
        // As the phone reads a numeric text: leading white space, a sign and digits; the rest is ignored.
        static const QRegularExpression leading(QStringLiteral("^\\s*([+-]?\\d+)"));
        // " 42abc" gives 42 and "abc" gives 0; digits too many for int make toInt fail, so
        // "99999999999" also gives 0.
        const auto match = leading.match(value.toString());
        return match.hasMatch() ? match.captured(1).toInt() : 0;
    }
    return 0;
}

double number(const QJsonValue &value)
{
    if (value.isDouble())
        return value.toDouble();
    if (value.isBool())
        return value.toBool() ? 1 : 0;
    if (value.isString()) {
        // Accepts "1.", ".5" and "2e3" (2000); a text with no leading digits, such as "e5", gives
        // 0.
        static const QRegularExpression leading(
            QStringLiteral("^\\s*([+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?)"));
        const auto match = leading.match(value.toString());
        return match.hasMatch() ? match.captured(1).toDouble() : 0.0;
    }
    return 0.0;
}

bool truth(const QJsonValue &value)
{
    if (value.isBool())
        return value.toBool();
    if (value.isDouble())
        return value.toDouble() != 0;
    if (value.isString()) {
        // Case and surrounding spaces are ignored, so "True" and " yes" are true. Any other text
        // counts as true only when it starts with a non-zero integer: "2" is true, "0" and "no"
        // are false.
        const QString s = value.toString().trimmed().toLower();
        if (s.startsWith(QLatin1Char('t')) || s.startsWith(QLatin1Char('y')))
            return true;
        return integer(value) != 0;
    }
    return false;
}

bool present(const QJsonValue &value)
{
    // An absent key and an explicit null both count as missing; false, 0 and "" count as present.
    return !value.isUndefined() && !value.isNull();
}

} // namespace vk::json
