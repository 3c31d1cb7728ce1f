// The invitation flow.
#include "app/recruitment/Invitation.h"

#include "app/ViewController.h"

namespace vk {

void Invitation::startVerving()
{
    // Comes with the feature's own screens; until then the entry does nothing.
}

void Invitation::askToVerve()
{
    // Comes with the feature's own screens; until then the entry does nothing.
}

void Invitation::verveLater()
{
    m_vc.showAlert(QStringLiteral("Verve venner"),
        QStringLiteral("Du kan når som helst verve venner fra sidemenyen."), QStringLiteral(" OK "), {},
        true);
}

void Invitation::showCampaignTexts()
{
    // The flow's pages are not built yet.
}

void Invitation::doStartVerving()
{
    // Comes with the feature's own screens; until then the entry does nothing.
}

} // namespace vk
