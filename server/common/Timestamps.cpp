// Times as the service keeps them (Unix seconds) and as HTTP writes them.
#include "server/common/Timestamps.h"

#include <chrono>
#include <ctime>
#include <iomanip>
#include <sstream>

namespace vk::server {

std::int64_t Timestamps::now()
{
    // duration_cast truncates, so the fraction of the current second is dropped.
    return std::chrono::duration_cast<std::chrono::seconds>(
        std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::string Timestamps::httpDate(std::int64_t seconds)
{
    const std::time_t time = static_cast<std::time_t>(seconds);
    std::tm parts {};
    // gmtime_r gives UTC parts, which matches the fixed GMT in the format.
    gmtime_r(&time, &parts);
    char buffer[64];
    std::strftime(buffer, sizeof buffer, "%a, %d %b %Y %H:%M:%S GMT", &parts);
    return buffer;
}

std::optional<std::int64_t> Timestamps::parseHttpDate(std::string_view text)
{
    std::tm parts {};
    std::istringstream in { std::string(text) };
    // The classic locale lets the English day and month names parse whatever the global locale is.
    in.imbue(std::locale::classic());
    in >> std::get_time(&parts, "%a, %d %b %Y %H:%M:%S GMT");
    if (in.fail())
        return std::nullopt;
    // timegm reads the parts as UTC, and the parsed day name plays no part in the result.
    return static_cast<std::int64_t>(timegm(&parts));
}

} // namespace vk::server
