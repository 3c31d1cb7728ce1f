// Usage analytics: named events.
#pragma once

#include <QString>

namespace vk {

class Analytics
{
public:
    virtual ~Analytics() = default;

    // Starts reporting with the service key.
    virtual void start(const QString &key) = 0;
    virtual void track(const QString &eventName) = 0;
};

} // namespace vk
