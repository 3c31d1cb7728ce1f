// Names of the failure kinds, for logs.
#include "platform/net/HttpError.h"

namespace vk {

// Kind::Other breaks out to the final return, as would any value outside the enum, so every call
// gives a name.
QString HttpError::kindName(Kind kind)
{
    switch (kind) {
    case Kind::Refused:
        return QStringLiteral("refused");
    case Kind::Reset:
        return QStringLiteral("reset");
    case Kind::TimedOut:
        return QStringLiteral("timed out");
    case Kind::Cancelled:
        return QStringLiteral("cancelled");
    case Kind::Other:
        break;
    }
    return QStringLiteral("other");
}

} // namespace vk
