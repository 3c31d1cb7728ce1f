// The start-up sequence: restore what was stored, build the welcome screen and, when signed in, the main
// screen.
#pragma once

#include <QStringList>

namespace vk {

class ViewController;

class Startup final
{
public:
    explicit Startup(ViewController &vc)
        : m_vc(vc)
    {
    }

    void viewDidLoad();

    // The cohort choices for a calendar year: "Alle" / "Velg kull" followed by the year and the next four.
    [[nodiscard]] static QStringList kullChoices(int year, const QString &first);

private:
    // A signed-in state without the member's id could not make one request on the member's behalf: it is
    // signed out before anything is restored from it.
    void signOutWithoutMemberId();
    // The other steps of viewDidLoad, in its order.
    void restoreAgreementAndCounters();
    void watchReachability();
    void prepareSitesAndDevices();
    void setUpCohortChoices();
    void buildContentArea();
    void restoreModeAndLists();
    void restoreStoredState();
    void resumeSignedIn();
    // Marks a step done in the start-up profile, when there is one.
    void mark(const char *step) const;

    ViewController &m_vc;
};

} // namespace vk
