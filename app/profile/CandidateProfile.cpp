// A candidate's full profile and reporting.
#include "app/profile/CandidateProfile.h"

#include "app/ViewController.h"

namespace vk {

void CandidateProfile::reportUser()
{
    // Comes with the feature's own screens; until then the entry does nothing.
}

} // namespace vk
