// Shows a notification on the desktop through org.freedesktop.Notifications, where the session bus has it.
#pragma once

#include <QString>

namespace vk {

class DesktopNotifier
{
public:
    virtual ~DesktopNotifier() = default;

    // False when no notification service is there (the caller then only logs).
    virtual bool show(const QString &title, const QString &body);
    [[nodiscard]] static bool isServiceAvailable();
};

} // namespace vk
