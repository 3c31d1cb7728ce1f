// The candidate search.
#include "app/matching/CandidateSearch.h"

#include "app/ViewController.h"
#include "app/model/Persistence.h"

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

void CandidateSearch::startSearch(Button &)
{
    // Comes with the feature's own screens; until then the entry does nothing.
}

void CandidateSearch::showLoadingScreen()
{
    // Comes with the feature's own screens; until then the entry does nothing.
}

} // namespace vk
