// The member's position: consent, fixes and their upload.
#pragma once

namespace vk {

class ViewController;

class LocationUpload final {
public:
    explicit LocationUpload(ViewController &vc) : m_vc(vc) { }

    // Prepares the location manager for the best accuracy.
    void createLocationManager();
    // The member agreed to location use.
    void accessLocation();
    // Stops location updates.
    void stopUpdatingLocation();

private:
    ViewController &m_vc;
};

} // namespace vk
