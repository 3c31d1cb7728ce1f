// The candidate search.
#include "app/matching/CandidateSearch.h"

#include "app/core/ViewController.h"
#include "app/core/Persistence.h"

namespace vk {

void CandidateSearch::getAllUsersFromDB()
{
    // Comes with the feature's own screens; until then the entry does nothing.
}

void CandidateSearch::getSearchPreferences()
{
    // Comes with the feature's own screens; until then the entry does nothing.
}

void CandidateSearch::setUpLikesDislikes()
{
    m_vc.persistence().restoreLikesDislikes();
}

} // namespace vk
