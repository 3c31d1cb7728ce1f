// Text from a request made safe for one line of the server's log.
#pragma once

#include <string>
#include <string_view>

namespace vk::server {

class LogText final
{
public:
    // Control characters (line breaks above all, which would forge a log line) and backslashes written as
    // escapes: \n, \r, \t, \\ and \xHH for the rest.
    [[nodiscard]] static std::string escape(std::string_view text);
};

} // namespace vk::server
