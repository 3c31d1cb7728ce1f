// The recruits' history and rewards.
#include "app/recruitment/RecruitHistory.h"

#include "app/ViewController.h"

namespace vk {

void RecruitHistory::getRecruitments()
{
    // Comes with the feature's own screens; until then the entry does nothing.
}

void RecruitHistory::gotoVerveOversikt()
{
    // Comes with the feature's own screens; until then the entry does nothing.
}

} // namespace vk
