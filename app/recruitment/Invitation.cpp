// The invitation flow.
#include "app/recruitment/Invitation.h"

#include "app/core/ViewController.h"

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
    // Comes with the feature's own screens; until then the entry does nothing.
}

void Invitation::doStartVerving()
{
    // Comes with the feature's own screens; until then the entry does nothing.
}

} // namespace vk
