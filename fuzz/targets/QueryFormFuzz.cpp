// Fuzz target: the server's reading of request queries and form bodies, the rules their values are held
// to, and the percent and base64 decoders beneath them. The first byte picks the reader.
#include "server/common/Encoding.h"
#include "server/http/InputRules.h"
#include "server/http/RequestParams.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

using vk::server::Encoding;
using vk::server::InputRules;
using vk::server::RequestParams;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::string_view text(reinterpret_cast<const char *>(data) + 1, size - 1);
    switch (data[0] % 4) {
    case 0:
        if (const auto query = RequestParams::fromQuery(text)) {
            (void)InputRules::id(query->value("userid").value_or(""));
            (void)InputRules::integer(query->value("age").value_or(""));
            (void)InputRules::number(query->value("lat").value_or(""), -90, 90);
            for (const std::string &number : InputRules::commaList(query->value("numbers").value_or("")))
                (void)InputRules::isPhoneNumber(number);
            (void)InputRules::isEmailAddress(query->value("email").value_or(""));
        }
        break;
    case 1:
        if (const auto form = RequestParams::fromForm(text)) {
            // A form's values are UTF-8 by the time a handler reads them.
            if (const auto value = form->value("message"); value && !Encoding::isValidUtf8(*value))
                std::abort();
        }
        break;
    case 2:
        (void)Encoding::percentDecode(text, true);
        if (Encoding::isValidUtf8(text))
            (void)Encoding::characterCount(text);
        break;
    default:
        if (const auto bytes = Encoding::fromBase64Url(text))
            (void)Encoding::hex(*bytes);
        break;
    }
    return 0;
}
