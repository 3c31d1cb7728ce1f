// The full user list of the match service, decoded into user records (safe off the main thread).
#pragma once

#include "app/model/Records.h"

#include <QByteArray>
#include <QList>

namespace vk {

class UserList final
{
public:
    // The records of the "users" array in order; anything undecodable gives an empty list.
    [[nodiscard]] static QList<VSUser> decode(const QByteArray &body);
};

} // namespace vk
