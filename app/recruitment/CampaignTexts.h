// The recruitment campaign's texts and reward thresholds: published by the match service in three
// variants, of which the member's cohort picks one.
#pragma once

#include "app/recruitment/CampaignVariant.h"
#include "platform/core/Signal.h"
#include "platform/ui/Image.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <array>
#include <functional>
#include <memory>

namespace vk {

class MatchService;
class Toolkit;
struct MemberLists;

class CampaignTexts final
{
public:
    enum Variant { First, Second, Default };

    CampaignTexts(MatchService &service, const MemberLists &member, Toolkit &kit,
        std::function<QDateTime()> currentTime)
        : m_service(service)
        , m_member(member)
        , m_kit(kit)
        , m_currentTime(std::move(currentTime))
    {
    }

    // New texts or a new picture: the recruitment screen shows them while it is open.
    Signal<> changed;

    // Downloads the campaign texts; a failure keeps the previous ones.
    void getRecTexts();
    // The invitation flow opens: the screen and alert texts follow the member's cohort again (the reward
    // line and threshold stay as chosen with the answer).
    void reChooseScreenTexts();

    // The variant of a cohort ("Vako 2027") in the year `year`: next year's leavers get the first, the year
    // after's the second, everybody else the default.
    [[nodiscard]] static Variant variantFor(const QString &vakoKull, int year);
    // One variant's values read from an answer (texts absent or null are empty, numbers 0).
    [[nodiscard]] static CampaignVariant read(const QJsonObject &answer, Variant variant)
    {
        return CampaignVariant::read(answer, variant);
    }

    [[nodiscard]] const CampaignVariant &chosen() const { return m_chosen; }
    [[nodiscard]] const CampaignVariant &delivered(Variant variant) const { return m_delivered[variant]; }
    // The first page's picture: empty while it loads, the campaign's or the built-in "friendscircle.png".
    [[nodiscard]] const Image &screen1Img() const { return m_screen1Img; }

private:
    // Completions of its own requests, loads and timers.
    // Takes an answer: every variant as delivered, the member's variant chosen, the picture loaded.
    void takeAnswer(const QJsonObject &answer);

    [[nodiscard]] Variant memberVariant() const;
    void loadPicture();

    MatchService &m_service;
    const MemberLists &m_member;
    Toolkit &m_kit;
    std::function<QDateTime()> m_currentTime;
    std::array<CampaignVariant, 3> m_delivered;
    CampaignVariant m_chosen;
    Image m_screen1Img;
    int m_pictureLoad = 0; // so that only the latest answer's picture is kept
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace vk
