// The start-up's steps on a monotonic clock since the process started, printed one line each to stderr
// when switched on (`--startup-profile`); switched off, a mark costs a test of a flag.
#pragma once

#include <QString>
#include <chrono>

namespace vk {

class StartupProfile final
{
public:
    explicit StartupProfile(bool enabled = false);

    [[nodiscard]] bool isEnabled() const { return m_enabled; }

    // Milliseconds since the kernel started this process (its start time has the kernel's 10 ms tick).
    [[nodiscard]] double elapsedMs() const;
    // Prints "startup <ms> ms rss <MB> MB peak <MB> MB <step>" when switched on.
    void mark(const char *step) const
    {
        if (m_enabled)
            print(step);
    }

    // The process's resident memory now and at its peak, in kB (VmRSS and VmHWM of /proc/self/status);
    // zero where the system has no such file.
    struct Memory
    {
        qint64 residentKb = 0;
        qint64 peakKb = 0;
    };
    [[nodiscard]] static Memory memory();

private:
    void print(const char *step) const;

    bool m_enabled = false;
    double m_ageAtAnchorMs = 0; // the process's age when the anchor below was read
    std::chrono::steady_clock::time_point m_anchor;
};

} // namespace vk
