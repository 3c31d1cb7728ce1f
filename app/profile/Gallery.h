// The picture gallery and its uploads.
#pragma once

namespace vk {

class ViewController;

class Gallery final {
public:
    explicit Gallery(ViewController &vc) : m_vc(vc) { }

    // Takes a picture with the camera.
    void openCamera();
    // Picks a picture from the library.
    void openLibrary();
    // Asks before deleting a gallery picture.
    void confirmDeleteGalleryPicture();
    // Deletes the chosen gallery picture.
    void doDeleteGalleryPicture();

private:
    [[maybe_unused]] ViewController &m_vc;
};

} // namespace vk
