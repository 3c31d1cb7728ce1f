// Qt run loop: one precise single-shot timer armed for the earliest deadline.
#include "platform/core/QtRunLoop.h"

#include <QThreadPool>
#include <cmath>

namespace vk {

QtRunLoop::QtRunLoop(double timeScale)
    : m_scale(timeScale > 0 ? timeScale : 1.0)
{
    m_elapsed.start();
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_timer, &QTimer::timeout, &m_context, [this] { fireDue(); });
}

QtRunLoop::~QtRunLoop()
{
    QThreadPool::globalInstance()->waitForDone();
}

double QtRunLoop::now() const
{
    return double(m_elapsed.nsecsElapsed()) / 1e9 * m_scale;
}

double QtRunLoop::frameInterval() const
{
    return m_scale / 60.0;
}

void QtRunLoop::post(std::function<void()> fn)
{
    QMetaObject::invokeMethod(&m_context, std::move(fn), Qt::QueuedConnection);
}

void QtRunLoop::wakeAt(double at)
{
    const double realSeconds = std::max(0.0, (at - now()) / m_scale);
    const int ms = int(std::ceil(realSeconds * 1000.0));
    if (!m_timer.isActive() || m_timer.remainingTime() > ms)
        m_timer.start(ms);
}

void QtRunLoop::runInBackground(std::function<std::function<void()>()> work)
{
    QThreadPool::globalInstance()->start([this, work = std::move(work)] {
        auto continuation = work();
        post(std::move(continuation));
    });
}

} // namespace vk
