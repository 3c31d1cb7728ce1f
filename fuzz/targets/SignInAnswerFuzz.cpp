// Fuzz target: the sign-in answer of the match service, read as the sign-in reads it.
#include "app/account/SignInAnswer.h"
#include "platform/net/HttpResponse.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    vk::HttpResponse response;
    response.status = 200;
    response.body = QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
    const vk::SignInAnswer answer = vk::SignInAnswer::read(response.json());
    (void)answer.user.userID.size();
    return 0;
}
