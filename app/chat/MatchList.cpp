// The match list.
#include "app/chat/MatchList.h"

#include "app/ViewController.h"

namespace vk {

void MatchList::getMyMatches()
{
    // Comes with the feature's own screens; until then the entry does nothing.
}

void MatchList::gotoMyMatches()
{
    // Comes with the feature's own screens; until then the entry does nothing.
}

void MatchList::doDeleteMatch(int /*index*/)
{
    // Comes with the feature's own screens; until then the entry does nothing.
}

} // namespace vk
