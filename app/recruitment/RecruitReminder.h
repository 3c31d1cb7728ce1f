// When and how the member is reminded to recruit friends: on a signed-in start and after a sign-in, on a few
// counts of a counter that runs until the member has recruited someone.
#pragma once

#include "app/model/SessionEvents.h"

namespace vk {

class Alerts;
class InvitationScreen;
class Persistence;
class RunLoop;
struct MemberLists;

class RecruitReminder final
{
public:
    RecruitReminder(MemberLists &member, Persistence &persistence, RunLoop &loop, Alerts &alerts,
        InvitationScreen &screen)
        : m_member(member)
        , m_persistence(persistence)
        , m_loop(loop)
        , m_alerts(alerts)
        , m_screen(screen)
    {
    }

    // The counts of the counter on which the recruitment screen opens by itself.
    [[nodiscard]] static bool isReminderCount(int counter);

    // Schedules the prompt and the recruitment screen for this sign-in and counts it.
    void signedIn(SignedInBy by);
    void signedOut();

    // The prompt "Verve venner", on the counts it is shown on, unless the recruitment screen is open.
    void askToVerve();
    // The member postponed recruiting: where to find it later.
    void verveLater();

private:
    void countSignIn();

    MemberLists &m_member;
    Persistence &m_persistence;
    RunLoop &m_loop;
    Alerts &m_alerts;
    InvitationScreen &m_screen;
};

} // namespace vk
