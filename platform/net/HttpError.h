// Why a request got no complete answer.
#pragma once

#include <QString>

namespace vk {

struct HttpError
{
    enum class Kind { Refused, Reset, TimedOut, Cancelled, Other };

    Kind kind = Kind::Other;
    QString message;

    [[nodiscard]] static QString kindName(Kind kind);
};

} // namespace vk
