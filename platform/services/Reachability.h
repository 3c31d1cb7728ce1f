// Whether the network (the configured probe host) can be reached, with change notifications.
#pragma once

#include "platform/core/Signal.h"

namespace vk {

class Reachability
{
public:
    virtual ~Reachability() = default;

    [[nodiscard]] virtual bool isReachable() const = 0;
    // Starts watching; `changed` reports each change from then on.
    virtual void startNotifier() = 0;

    Signal<bool> changed;
};

} // namespace vk
