// The test process's resident memory, where the allocations of the server it runs in-process show.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <fstream>
#include <string>

namespace vk::server::test {

// The sanitizer builds' shadow memory and freed-memory quarantine grow the resident size by themselves: there
// it says nothing about what the server keeps.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kResidentSizeTells = false;
#else
constexpr bool kResidentSizeTells = true;
#endif

[[nodiscard]] inline std::size_t residentBytes()
{
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

// The most the process has held at once since the last resetPeakResident() (the kernel's high-water mark).
[[nodiscard]] inline std::size_t peakResidentBytes()
{
    std::ifstream status("/proc/self/status");
    std::string word;
    std::size_t kilobytes = 0;
    while (status >> word) {
        if (word == "VmHWM:") {
            status >> kilobytes;
            break;
        }
    }
    return kilobytes * 1024;
}

// Lowers the high-water mark to what is resident now; false where the kernel does not allow it.
inline bool resetPeakResident()
{
    std::ofstream("/proc/self/clear_refs") << "5";
    return peakResidentBytes() < residentBytes() + 1024 * 1024;
}

} // namespace vk::server::test
