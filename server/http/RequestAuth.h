// What a request carries to prove who sends it: HTTP basic credentials and cookies.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vk::server {

struct HttpRequest;
struct HttpResponse;
class RequestAuth final
{
public:
    // True when the request's basic credentials are exactly user and password.
    [[nodiscard]] static bool hasBasicCredentials(
        const HttpRequest &request, std::string_view user, std::string_view password);
    // Asks the client for basic credentials (a browser then retries with those of the address).
    static void challenge(HttpResponse &response, std::string_view realm);
    [[nodiscard]] static std::optional<std::string> cookie(const HttpRequest &request, std::string_view name);
};

} // namespace vk::server
