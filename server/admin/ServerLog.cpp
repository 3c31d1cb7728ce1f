// The server's log lines on standard error: plain text, or one JSON object a line for log collectors.
#include "server/admin/ServerLog.h"

#include "server/http/LogText.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>

namespace vk::server {

namespace {

// "2026-12-14T15:04:05.123Z"
std::string utcNow()
{
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto millis
        = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm parts {};
    gmtime_r(&seconds, &parts);
    char text[40];
    const auto length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &parts);
    std::snprintf(text + length, sizeof text - length, ".%03dZ", static_cast<int>(millis));
    return text;
}

// One whole line in one write, so that lines of threads logging at once do not interleave.
void writeLine(const std::string &line)
{
    std::fwrite(line.data(), 1, line.size(), stderr);
}

void writeJson(nlohmann::json object)
{
    // Bytes that are not UTF-8 (a client's path may hold any) become U+FFFD rather than an exception.
    writeLine(object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n");
}

} // namespace

std::optional<ServerLog::Format> ServerLog::parseFormat(std::string_view name)
{
    if (name == "text")
        return Format::Text;
    if (name == "json")
        return Format::Json;
    return std::nullopt;
}

void ServerLog::request(
    std::string_view site, std::string_view method, std::string_view path, int status) const
{
    if (m_format == Format::Json)
        return writeJson({ { "time", utcNow() }, { "level", "info" }, { "site", site }, { "method", method },
            { "path", path }, { "status", status } });
    writeLine(std::string(site) + " " + LogText::escape(method) + " " + LogText::escape(path) + " "
        + std::to_string(status) + "\n");
}

void ServerLog::error(std::string_view source, std::string_view message) const
{
    if (m_format == Format::Json)
        return writeJson(
            { { "time", utcNow() }, { "level", "error" }, { "source", source }, { "message", message } });
    writeLine(std::string(source) + ": " + LogText::escape(message) + "\n");
}

} // namespace vk::server
