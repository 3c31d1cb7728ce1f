// The recruitment campaign's texts and reward thresholds.
#include "app/recruitment/CampaignTexts.h"

#include "app/ViewController.h"

namespace vk {

void CampaignTexts::getRecTexts()
{
    // Comes with the feature's own screens; until then the entry does nothing.
}

} // namespace vk
