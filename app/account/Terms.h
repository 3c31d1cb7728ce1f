// The terms of use: the alert shown until the member accepts them, and its three answers.
#pragma once

namespace vk {

class ViewController;
struct AlertButton;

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
    // The three answers, as the two alerts offer them.
    [[nodiscard]] AlertButton accept();
    [[nodiscard]] AlertButton reject();
    [[nodiscard]] AlertButton read();

    ViewController &m_vc;
};

} // namespace vk
