// What a request carries to prove who sends it: HTTP basic credentials and cookies.
#include "server/http/RequestAuth.h"

#include "server/common/Crypto.h"
#include "server/http/HttpRouter.h"

#include <sodium.h>

namespace vk::server {

bool RequestAuth::hasBasicCredentials(
    const HttpRequest &request, std::string_view user, std::string_view password)
{
    // The header must begin with exactly "Basic ", in that case and with one space, and carry
    // something after it. Anything else yields false before any decoding.
    const auto header = request.header("Authorization");
    constexpr std::string_view scheme = "Basic ";
    if (header.size() <= scheme.size() || header.compare(0, scheme.size(), scheme) != 0)
        return false;
    const std::string encoded = header.substr(scheme.size());
    // Base64 always decodes to fewer bytes than its text, so a buffer as long as the encoded text
    // is enough. length then holds the real size, and spaces inside the text are skipped.
    std::string decoded(encoded.size(), '\0');
    std::size_t length = 0;
    if (sodium_base642bin(reinterpret_cast<unsigned char *>(decoded.data()), decoded.size(), encoded.data(),
            encoded.size(), " ", &length, nullptr, sodium_base64_VARIANT_ORIGINAL)
        != 0)
        return false;
    decoded.resize(length);
    std::string expected;
    expected.append(user).append(":").append(password);
    // The credentials are compared as one "user:password" string, so the decoded "a:b:c" matches
    // user "a" with password "b:c" and also user "a:b" with password "c".
    return Crypto::equalInConstantTime(decoded, expected);
}

void RequestAuth::challenge(HttpResponse &response, std::string_view realm)
{
    response.status = 401;
    response.setHeader("WWW-Authenticate", "Basic realm=\"" + std::string(realm) + "\", charset=\"UTF-8\"");
}

std::optional<std::string> RequestAuth::cookie(const HttpRequest &request, std::string_view name)
{
    const auto count = request.headerCount("Cookie");
    // Every Cookie header is searched in turn, each split at ';' with leading spaces dropped. The
    // first pair with a matching name wins, and a pair without '=' is skipped. For example, "a=1;
    // b=2" gives "2" for "b".
    for (std::size_t i = 0; i < count; ++i) {
        const std::string value = request.header("Cookie", i);
        std::string_view header = value;
        while (!header.empty()) {
            const auto end = header.find(';');
            auto pair = header.substr(0, end);
            header = end == std::string_view::npos ? std::string_view {} : header.substr(end + 1);
            while (!pair.empty() && pair.front() == ' ')
                pair.remove_prefix(1);
            const auto equals = pair.find('=');
            if (equals != std::string_view::npos && pair.substr(0, equals) == name)
                return std::string(pair.substr(equals + 1));
        }
    }
    return std::nullopt;
}

} // namespace vk::server
