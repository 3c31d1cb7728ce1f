// Fuzz target: the campaign texts answer, every variant read as the campaign takes an answer.
#include "app/recruitment/CampaignVariant.h"

#include <QJsonDocument>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QJsonDocument document
        = QJsonDocument::fromJson(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    const QJsonObject answer = document.isObject() ? document.object() : QJsonObject();
    for (int variant = 0; variant < 3; ++variant)
        (void)vk::CampaignVariant::read(answer, variant);
    return 0;
}
