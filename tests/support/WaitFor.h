// Runs the Qt event loop until a condition holds or a time limit passes (for tests of real Qt services).
#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QtGlobal>
#include <functional>

namespace vk {

// How many times slower than the ordinary build this run is (VAKONETT_TEST_TIME_FACTOR, set by the sanitizer
// builds): waiting limits stretch by it, so a slow build fails no test a fast one passes.
inline double testTimeFactor()
{
    bool ok = false;
    const double factor = qEnvironmentVariable("VAKONETT_TEST_TIME_FACTOR").toDouble(&ok);
    return ok && factor > 1 ? factor : 1.0;
}

inline bool waitFor(const std::function<bool()> &condition, double seconds = 5)
{
    QDeadlineTimer deadline(qint64(seconds * testTimeFactor() * 1000));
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
    QDeadlineTimer deadline(qint64(seconds * 1000));
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

} // namespace vk
