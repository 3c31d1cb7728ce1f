// The recruitment campaign's texts and reward thresholds.
#include "app/recruitment/CampaignTexts.h"

#include "app/model/MemberLists.h"
#include "app/service/MatchService.h"
#include "app/shell/Toolkit.h"

#include <QJsonDocument>
#include <QLoggingCategory>

namespace vk {

namespace {

Q_LOGGING_CATEGORY(lcCampaign, "vk.campaign")

const QString kFallbackPicture = QStringLiteral("friendscircle.png");

} // namespace

// In year Y, the cohort "Vako Y+1" gets First and "Vako Y+2" gets Second. Any other text,
// including one that is close but not exactly equal, gets Default.
CampaignTexts::Variant CampaignTexts::variantFor(const QString &vakoKull, int year)
{
    if (vakoKull == QStringLiteral("Vako %1").arg(year + 1))
        return First;
    if (vakoKull == QStringLiteral("Vako %1").arg(year + 2))
        return Second;
    return Default;
}

void CampaignTexts::getRecTexts()
{
    m_service.send(
        Endpoint::GetRecruitmentTexts, QList<EndpointArg>(),
        [this](const HttpResponse &response) {
            // A body that is not a JSON object is read as an empty object, so every variant and
            // the chosen one become empty texts and zeros. Only a transport failure keeps the
            // previous texts.
            const QJsonDocument document = QJsonDocument::fromJson(response.body);
            takeAnswer(document.isObject() ? document.object() : QJsonObject());
        },
        [](const HttpError &error) {
            qCWarning(lcCampaign).noquote() << "Rectext failed:" << error.message;
        });
}

void CampaignTexts::takeAnswer(const QJsonObject &answer)
{
    for (const Variant variant : { First, Second, Default })
        m_delivered[variant] = read(answer, variant);
    // The choice depends on the member's cohort and the current year at the moment the answer
    // arrives.
    m_chosen = m_delivered[memberVariant()];
    // changed fires before the picture is fetched; a fetched picture fires it again.
    changed();
    loadPicture();
    qCInfo(lcCampaign).noquote() << "campaign:" << m_chosen.screen1Header << '|' << m_chosen.screen1Ingress
                                 << '|' << m_chosen.alertBoxTitle << '|' << m_chosen.alertBoxText << '|'
                                 << m_chosen.screen1Image;
}

void CampaignTexts::reChooseScreenTexts()
{
    const CampaignVariant &variant = m_delivered[memberVariant()];
    const QString oldImage = m_chosen.screen1Image;
    // The reward message and threshold are carried over from the current choice, not taken from
    // the newly chosen variant.
    CampaignVariant chosen = variant;
    chosen.successMsg = m_chosen.successMsg;
    chosen.minimumReq = m_chosen.minimumReq;
    m_chosen = chosen;
    if (m_chosen.screen1Image != oldImage)
        loadPicture();
}

CampaignTexts::Variant CampaignTexts::memberVariant() const
{
    return variantFor(m_member.myUser.vakoKull, m_currentTime().date().year());
}

void CampaignTexts::loadPicture()
{
    // Each load gets a new number, so a reply that arrives after a newer load started is dropped.
    const int load = ++m_pictureLoad;
    const QString &address = m_chosen.screen1Image;
    QString bareBase = m_service.baseAddress();
    if (!bareBase.endsWith(u'/'))
        bareBase.append(u'/');
    // An address of 23 characters or fewer, or one equal to the service's base with a trailing
    // "/", gets the built-in picture at once, with no fetch.
    if (address.size() <= 23 || address == bareBase) {
        m_screen1Img = m_kit.image(kFallbackPicture);
        return;
    }
    // The picture stays empty while the fetch runs.
    m_screen1Img = Image();
    m_service.fetchPicture(
        address, [this, load, alive = std::weak_ptr<bool>(m_alive)](std::optional<QImage> picture) {
            // The weak pointer expires once this object is destroyed, because m_alive is released
            // with it, so a late reply touches nothing.
            if (!alive.lock() || load != m_pictureLoad)
                return;
            // A missing picture, or one narrower than 10 pixels, is replaced by the built-in one.
            m_screen1Img = picture && picture->width() >= 10 ? Image::fromImage(*picture)
                                                             : m_kit.image(kFallbackPicture);
            changed();
        });
}

} // namespace vk
