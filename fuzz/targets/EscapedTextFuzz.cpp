// Fuzz target: the server's decoder of the escaped 7-bit chat text form. Any UTF-8 text must also come
// back unchanged through encode and decode.
#include "server/common/Encoding.h"
#include "server/http/EscapedText.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

using vk::server::Encoding;
using vk::server::EscapedText;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    if (const auto decoded = EscapedText::decode(text); decoded && !Encoding::isValidUtf8(*decoded))
        std::abort();
    if (Encoding::isValidUtf8(text)) {
        const std::string escaped = EscapedText::encode(text);
        for (const char c : escaped) {
            if (static_cast<unsigned char>(c) > 0x7f)
                std::abort();
        }
        if (EscapedText::decode(escaped) != std::optional<std::string>(text))
            std::abort();
    }
    return 0;
}
