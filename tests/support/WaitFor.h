// Runs the Qt event loop until a condition holds or a time limit passes (for tests of real Qt services).
#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <functional>

namespace vk {

inline bool waitFor(const std::function<bool()> &condition, double seconds = 5)
{
    QDeadlineTimer deadline(qint64(seconds * 1000));
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Lets the event loop run for a while (to show that something does NOT happen).
inline void spinFor(double seconds)
{
    waitFor([] { return false; }, seconds);
}

} // namespace vk
