// Explicit registration of the embedded artwork, for consumers that cannot rely on static initialisers.
#include "resources/Resources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must be expanded outside any namespace.
static void initArtwork()
{
    Q_INIT_RESOURCE(vakonett_images);
}

namespace vk {

void initResources()
{
    initArtwork();
}

} // namespace vk
