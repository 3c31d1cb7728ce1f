// Builds request addresses the way the app does: query values as percent-escaped ISO-8859-1 bytes.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace vk::server::test {

class AppQuery final
{
public:
    using Values = std::vector<std::pair<std::string, std::string>>;

    // path?key=value&… with every value escaped as the app escapes it (values are given as UTF-8 and must
    // fit in ISO-8859-1).
    [[nodiscard]] static std::string url(const std::string &path, const Values &values);
    [[nodiscard]] static std::string escape(const std::string &utf8);
    // A form body as the app's HTTP client sends it: UTF-8, escaped.
    [[nodiscard]] static std::string form(const Values &values);
};

} // namespace vk::server::test
