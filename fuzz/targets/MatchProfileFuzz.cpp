// Fuzz target: a chat partner's profile answer, decoded by its charset as the app receives it.
#include "app/profile/MatchProfileAnswer.h"
#include "platform/net/HttpResponse.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    vk::HttpResponse response;
    response.status = 200;
    response.contentType = "application/json; charset=utf-8";
    response.body = QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
    (void)vk::MatchProfileAnswer::read(response.text());
    return 0;
}
