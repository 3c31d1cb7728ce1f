// Qt run loop: one precise single-shot timer armed for the earliest deadline.
#include "platform/core/QtRunLoop.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThreadPool>
#include <cmath>

namespace vk {

namespace {
const QEvent::Type kPostedCall = QEvent::Type(QEvent::registerEventType());
}

// Lives on the main thread and receives one wake-up event per posted call.
class QtRunLoop::Context final : public QObject
{
public:
    explicit Context(QtRunLoop &loop)
        : m_loop(loop)
    {
    }

    bool event(QEvent *event) override
    {
        // The lock is taken before the event is looked at: the posting thread made it before letting go of
        // it.
        bool posted = false;
        {
            const std::lock_guard lock(m_loop.m_postedLock);
            posted = event->type() == kPostedCall;
        }
        if (!posted)
            return QObject::event(event);
        m_loop.runPosted();
        return true;
    }

private:
    QtRunLoop &m_loop;
};

QtRunLoop::QtRunLoop(double timeScale)
    : m_scale(timeScale > 0 ? timeScale : 1.0)
    , m_context(std::make_unique<Context>(*this))
{
    m_elapsed.start();
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_timer, &QTimer::timeout, m_context.get(), [this] { fireDue(); });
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
    // Everything the posting thread reads of the loop is read under the lock, which the main thread takes
    // before it runs the call (and before the loop can be gone).
    auto *wake = new QEvent(kPostedCall);
    QObject *receiver = nullptr;
    {
        const std::lock_guard lock(m_postedLock);
        m_posted.push_back(std::move(fn));
        receiver = m_context.get();
    }
    QCoreApplication::postEvent(receiver, wake);
}

void QtRunLoop::runPosted()
{
    std::function<void()> call;
    {
        const std::lock_guard lock(m_postedLock);
        if (m_posted.empty())
            return;
        call = std::move(m_posted.front());
        m_posted.pop_front();
    }
    call();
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
