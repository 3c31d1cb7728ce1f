// The invitation flow: the reminder, the recruitment screen and sending the invitations.
#pragma once

namespace vk {

class ViewController;

class Invitation final {
public:
    explicit Invitation(ViewController &vc) : m_vc(vc) { }

    // Opens the recruitment screen.
    void startVerving();
    // Shows the recruitment reminder.
    void askToVerve();
    // The member postponed recruiting.
    void verveLater();
    // The recruitment tab.
    void doStartVerving();

private:
    ViewController &m_vc;
};

} // namespace vk
