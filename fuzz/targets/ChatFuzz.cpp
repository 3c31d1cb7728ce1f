// Fuzz target: the chat's answers (the match list, a conversation) and the escaped 7-bit form of message
// texts. The first byte picks the decoder; any text must come back unchanged through escape and unescape.
#include "app/chat/ChatCodec.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray body(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    switch (data[0] % 3) {
    case 0:
        (void)vk::ChatCodec::decodeMatches(body);
        break;
    case 1:
        (void)vk::ChatCodec::decodeMessages(body);
        break;
    default: {
        (void)vk::ChatCodec::unescape(body);
        const QString text = QString::fromUtf8(body);
        const QByteArray escaped = vk::ChatCodec::escape(text);
        for (const char c : escaped) {
            if (static_cast<unsigned char>(c) > 0x7f)
                std::abort();
        }
        if (vk::ChatCodec::unescape(escaped) != std::optional<QString>(text))
            std::abort();
        break;
    }
    }
    return 0;
}
