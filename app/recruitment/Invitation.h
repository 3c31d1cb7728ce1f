// The invitation flow: the reminder, the recruitment screen and sending the invitations.
#pragma once

#include "app/recruitment/Contacts.h"

namespace vk {

class ViewController;

class Invitation final
{
public:
    explicit Invitation(ViewController &vc)
        : m_vc(vc)
        , m_contacts(vc)
    {
    }

    // The member's contacts (access, reading, ticks).
    [[nodiscard]] Contacts &contacts() { return m_contacts; }

    // Opens the recruitment screen.
    void startVerving();
    // Shows the recruitment reminder.
    void askToVerve();
    // The member postponed recruiting.
    void verveLater();
    // The recruitment tab.
    void doStartVerving();
    // Puts the campaign's chosen texts and picture on the flow's pages while they exist.
    void showCampaignTexts();

private:
    ViewController &m_vc;
    Contacts m_contacts;
};

} // namespace vk
