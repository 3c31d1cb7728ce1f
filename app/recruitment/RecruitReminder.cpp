// The recruitment reminder's policy.
#include "app/recruitment/RecruitReminder.h"

#include "app/model/MemberLists.h"
#include "app/model/Persistence.h"
#include "app/model/PreferenceKeys.h"
#include "app/recruitment/InvitationScreen.h"
#include "app/shell/Alerts.h"
#include "platform/core/RunLoop.h"

#include <algorithm>
#include <iterator>

namespace vk {

namespace {
const QString kOpenName = QStringLiteral("startVerving");
const QString kPromptName = QStringLiteral("askToVerve");
constexpr double kDelay = 10.0;
} // namespace

bool RecruitReminder::isReminderCount(int counter)
{
    static const int counts[] = { 0, 1, 5, 10, 20, 50, 100 };
    return std::find(std::begin(counts), std::end(counts), counter) != std::end(counts);
}

void RecruitReminder::countSignIn()
{
    MemberLists &s = m_member;
    if (s.hasVervet)
        return;
    ++s.verveCounter;
    m_persistence.setInteger(keys::verveCounter, s.verveCounter);
}

void RecruitReminder::signedIn(SignedInBy by)
{
    MemberLists &s = m_member;
    const auto open = [this] { m_screen.startVerving(); };
    if (by == SignedInBy::SignInAnswer) {
        // After the form: the prompt for a member who has not recruited, counted first; the screen opens
        // on the count as it then stands.
        if (!s.hasVervet)
            m_loop.afterNamed(kPromptName, kDelay, [this] { askToVerve(); });
        countSignIn();
        if (isReminderCount(s.verveCounter))
            m_loop.afterNamed(kOpenName, kDelay, open);
        return;
    }
    // At a signed-in start the count as stored decides; then this start is counted.
    if (isReminderCount(s.verveCounter))
        m_loop.afterNamed(kOpenName, kDelay, open);
    countSignIn();
}

void RecruitReminder::signedOut()
{
    m_loop.cancelNamed(kPromptName);
    m_loop.cancelNamed(kOpenName);
}

void RecruitReminder::askToVerve()
{
    // The prompt is for a member at rest on the main screen: not while the recruitment screen is open.
    const int counter = m_member.verveCounter;
    if (m_screen.isOpen() || !isReminderCount(counter))
        return;
    const bool offerLater = counter < 2 || counter == 50;
    m_alerts.show(QStringLiteral("Verve venner"),
        QStringLiteral("Det ser ikke ut til at du har vervet noen venner ennå. Bruk 1 minutt og vinn fete "
                       "premier for hver venn som du får vervet."),
        offerLater ? AlertButton(QStringLiteral("Ikke nå"), [this] { verveLater(); })
                   : AlertButton(QStringLiteral(" Ikke nå ")),
        { { QStringLiteral("Start verving"), [this] { m_screen.startVerving(); } } });
}

void RecruitReminder::verveLater()
{
    m_alerts.show(QStringLiteral("Verve venner"),
        QStringLiteral("Du kan når som helst verve venner fra sidemenyen."), QStringLiteral(" OK "));
}

} // namespace vk
