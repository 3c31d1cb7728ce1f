// Start-up marks: the process's age from its start time in /proc, steps on the steady clock from there.
#include "platform/core/StartupProfile.h"

#include <QFile>
#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace vk {

namespace {

// The process's age in milliseconds from the start time the kernel keeps (in clock ticks since boot), or
// 0 where that is unknown.
double processAgeMs()
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = stat.readAll();
    // The command name in brackets may hold spaces; the fields counted here come after its closing bracket.
    const qsizetype close = line.lastIndexOf(')');
    if (close < 0)
        return 0;
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    constexpr int kStartTimeField = 22 - 3; // field 22 of the whole line; the fields here start at 3
    if (fields.size() <= kStartTimeField)
        return 0;
    bool ok = false;
    const double startTicks = fields[kStartTimeField].toDouble(&ok);
    const long ticksPerSecond = ::sysconf(_SC_CLK_TCK);
    timespec now {};
    if (!ok || ticksPerSecond <= 0 || ::clock_gettime(CLOCK_BOOTTIME, &now) != 0)
        return 0;
    const double nowMs = double(now.tv_sec) * 1000 + double(now.tv_nsec) / 1e6;
    return std::max(0.0, nowMs - startTicks * 1000 / double(ticksPerSecond));
}

qint64 statusKb(const QByteArray &status, const QByteArray &key)
{
    const qsizetype at = status.indexOf("\n" + key + ":");
    if (at < 0)
        return 0;
    const qsizetype end = status.indexOf('\n', at + 1);
    QByteArray value = status.mid(at + key.size() + 2, end < 0 ? -1 : end - at - key.size() - 2).trimmed();
    value.chop(value.endsWith(" kB") ? 3 : 0);
    return value.trimmed().toLongLong();
}

} // namespace

StartupProfile::StartupProfile(bool enabled)
    : m_enabled(enabled)
{
    if (!enabled)
        return;
    m_ageAtAnchorMs = processAgeMs();
    m_anchor = std::chrono::steady_clock::now();
}

double StartupProfile::elapsedMs() const
{
    const auto since = std::chrono::steady_clock::now() - m_anchor;
    return m_ageAtAnchorMs + std::chrono::duration<double, std::milli>(since).count();
}

StartupProfile::Memory StartupProfile::memory()
{
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray status = "\n" + file.readAll();
    return { statusKb(status, "VmRSS"), statusKb(status, "VmHWM") };
}

void StartupProfile::print(const char *step) const
{
    const Memory now = memory();
    std::fprintf(stderr, "startup %8.1f ms  rss %4lld MB  peak %4lld MB  %s\n", elapsedMs(),
        static_cast<long long>(now.residentKb / 1024), static_cast<long long>(now.peakKb / 1024), step);
    std::fflush(stderr);
}

} // namespace vk
