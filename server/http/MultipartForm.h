// The parts of a multipart/form-data body (a picture upload): names, file names, types and contents.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vk::server {

class MultipartForm final
{
public:
    struct Part
    {
        std::string name;
        std::string filename; // empty for a plain field
        std::string contentType;
        std::string content;
    };

    // The parts of body, split by the boundary that contentType names; none when the boundary is missing or
    // the body does not follow it to its closing delimiter.
    [[nodiscard]] static std::optional<std::vector<Part>> parse(
        std::string_view contentType, std::string_view body);

private:
    [[nodiscard]] static std::optional<std::string> boundaryOf(std::string_view contentType);
    // Takes one part's header lines in; false when one is not a header.
    [[nodiscard]] static bool readHeaders(std::string_view headers, Part &part);
};

} // namespace vk::server
