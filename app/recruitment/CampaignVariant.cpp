// Reading a variant of the campaign texts.
#include "app/recruitment/CampaignVariant.h"

#include "app/service/JsonFields.h"

namespace vk {

namespace {

struct TextKey
{
    QString CampaignVariant::*field;
    const char *key;
};

// The texts by key; the variant's suffix is added ("", "2", "Default").
constexpr TextKey kTextKeys[] = {
    { &CampaignVariant::screen1Header, "screen1Header" },
    { &CampaignVariant::screen1Ingress, "screen1Ingress" },
    { &CampaignVariant::screen2Ingress, "screen2Ingress" },
    { &CampaignVariant::screen3TopText, "screen3TopText" },
    { &CampaignVariant::smsMessageText, "smsMessageText" },
    { &CampaignVariant::alertBoxTitle, "alertBoxTitle" },
    { &CampaignVariant::alertBoxText, "alertBoxText" },
    { &CampaignVariant::screen1Image, "screen1Image" },
};

// The first variant's reward keys carry "1" where its texts carry nothing.
constexpr const char *kSuffixes[] = { "", "2", "Default" };
constexpr const char *kRewardSuffixes[] = { "1", "2", "Default" };

} // namespace

CampaignVariant CampaignVariant::read(const QJsonObject &answer, int variant)
{
    CampaignVariant values;
    const QString suffix = QString::fromLatin1(kSuffixes[variant]);
    for (const TextKey &key : kTextKeys)
        values.*key.field = json::text(answer.value(QString::fromLatin1(key.key) + suffix));
    const QString rewardSuffix = QString::fromLatin1(kRewardSuffixes[variant]);
    values.successMsg = json::text(answer.value(QStringLiteral("successMsg") + rewardSuffix));
    values.minimumReq = json::integer(answer.value(QStringLiteral("minimumReq") + rewardSuffix));
    return values;
}

} // namespace vk
