// Ending the app's own process, as the app does when it goes to the background or signs out.
#pragma once

namespace vk {

class ProcessControl
{
public:
    virtual ~ProcessControl() = default;
    // Ends the process at once with `status` (the fake only records it).
    virtual void exit(int status) = 0;
};

} // namespace vk
