// The terms of use: the alert shown until the member accepts them, and its three answers.
#pragma once

namespace vk {

class ViewController;

class Terms final
{
public:
    explicit Terms(ViewController &vc)
        : m_vc(vc)
    {
    }

    void showEULA();
    void acceptEULA();
    // Rejecting the terms ends the app.
    void rejectEULA();
    // Opens the rules on the member site in the external browser and asks again.
    void readEULA();

private:
    ViewController &m_vc;
};

} // namespace vk
