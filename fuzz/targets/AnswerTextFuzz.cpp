// Fuzz target: answers the app reads as text (the current happening's address, the like answer "ismatch")
// or as lenient JSON. The input's first line is the content type, the rest the body.
#include "platform/net/HttpResponse.h"

#include <QJsonArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype end = input.indexOf('\n');
    vk::HttpResponse response;
    response.status = 200;
    response.contentType = end < 0 ? QByteArray() : input.left(end);
    response.body = end < 0 ? input : input.mid(end + 1);
    response.headers = { { "Content-Type", response.contentType } };
    (void)response.charset();
    const QString text = response.text();
    (void)(text == QLatin1String("ismatch"));
    (void)response.json()[QLatin1String("schools")].toArray().size();
    return 0;
}
