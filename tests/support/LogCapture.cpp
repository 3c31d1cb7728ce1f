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
    // Nested captures all see the line; the handler from before the outermost one prints it.
    const QString line = QStringLiteral("%1: %2").arg(
        QString::fromLatin1(context.category ? context.category : ""), message);
    QtMessageHandler original = nullptr;
    for (LogCapture *capture = g_active.load(); capture; capture = capture->m_outer) {
        QMutexLocker lock(&capture->m_mutex);
        capture->m_lines << line;
        original = capture->m_previous;
    }
    if (original)
        original(type, context, message);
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
