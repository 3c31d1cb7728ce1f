// Qt message handler that keeps a copy of every log line for tests.
#include "LogCapture.h"

#include <QMutexLocker>
#include <atomic>

namespace vk {

namespace {
// A Qt message handler is a plain function, so the active capture has to be reachable from it.
std::atomic<LogCapture *> g_active = nullptr;
} // namespace

LogCapture::LogCapture()
{
    m_outer = g_active.exchange(this);
    m_previous = qInstallMessageHandler(&LogCapture::handle);
}

LogCapture::~LogCapture()
{
    qInstallMessageHandler(m_previous);
    g_active = m_outer;
}

void LogCapture::handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    LogCapture *self = g_active.load();
    if (!self)
        return;
    {
        QMutexLocker lock(&self->m_mutex);
        self->m_lines << QStringLiteral("%1: %2").arg(QString::fromLatin1(context.category ? context.category : ""), message);
    }
    if (self->m_previous)
        self->m_previous(type, context, message);
}

QStringList LogCapture::lines() const
{
    QMutexLocker lock(&m_mutex);
    return m_lines;
}

QStringList LogCapture::linesContaining(const QStringList &needles) const
{
    QStringList found;
    for (const QString &line : lines()) {
        for (const QString &needle : needles) {
            if (!needle.isEmpty() && line.contains(needle)) {
                found << line;
                break;
            }
        }
    }
    return found;
}

} // namespace vk
