// The picture gallery and its uploads.
#include "app/profile/Gallery.h"

#include "app/core/ViewController.h"

namespace vk {

void Gallery::openCamera()
{
    // Comes with the feature's own screens; until then the entry does nothing.
}

void Gallery::openLibrary()
{
    // Comes with the feature's own screens; until then the entry does nothing.
}

void Gallery::confirmDeleteGalleryPicture()
{
    // Comes with the feature's own screens; until then the entry does nothing.
}

void Gallery::doDeleteGalleryPicture()
{
    // Comes with the feature's own screens; until then the entry does nothing.
}

} // namespace vk
