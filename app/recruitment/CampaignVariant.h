// One variant of the recruitment campaign's texts and its reward threshold, as the match service publishes
// it.
#pragma once

#include <QJsonObject>
#include <QString>

namespace vk {

// One variant's values.
struct CampaignVariant
{
    QString screen1Header;
    QString screen1Ingress;
    QString screen1Image;
    QString screen2Ingress;
    QString screen3TopText;
    QString smsMessageText;
    QString alertBoxTitle;
    QString alertBoxText;
    QString successMsg;
    int minimumReq = 0;

    // The values of variant 0 (first), 1 (second) or 2 (default) read from an answer of the campaign texts.
    [[nodiscard]] static CampaignVariant read(const QJsonObject &answer, int variant);

    bool operator==(const CampaignVariant &) const = default;
};

} // namespace vk
