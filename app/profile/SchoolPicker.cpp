// The school picker and the school-list download.
#include "app/profile/SchoolPicker.h"

#include "app/model/MemberLists.h"
#include "app/model/Persistence.h"
#include "app/profile/PickerLists.h"
#include "app/service/MatchService.h"
#include "app/shell/Alerts.h"
#include "app/shell/BusyOverlay.h"
#include "app/shell/Toolkit.h"
#include "platform/ui/Button.h"
#include "platform/ui/TableView.h"

#include <QLoggingCategory>

// Info messages about the school-list download go to this category.
Q_LOGGING_CATEGORY(lcSchools, "vk.schools")

namespace vk {

SchoolPicker::SchoolPicker(ScreenKit screen, MemberLists &member, const Navigator &navigator,
    Persistence &persistence, MatchService &service, BusyOverlay &busy, Alerts &alerts)
    : m_screen(screen)
    , m_member(member)
    , m_navigator(navigator)
    , m_persistence(persistence)
    , m_service(service)
    , m_busy(busy)
    , m_alerts(alerts)
    , m_list(screen, QStringLiteral("schoolView"), QStringLiteral("schoolTable"))
{
}

// The sender is held weakly, and the picker is rebuilt on every call. The tag records which button
// opened the picker, and `choose` reads it back from the table. When too few schools are known,
// the tag is parked in `m_schoolListTag` until the download ends.
void SchoolPicker::showSchoolView(Button &sender)
{
    m_screen.root->endEditing();
    m_screen.kit.buttonReleaseAnim(sender.ref());
    m_sender = std::static_pointer_cast<Button>(sender.ref());
    m_list.build(QStringLiteral("Velg skole"), [this](Button *b) { closeSchoolView(b); });
    const int tag = sender.name() == QLatin1String("smallSchoolButton") ? PickerLists::kSearchSchoolTag : 0;
    if (m_member.schoolArray.size() < PickerLists::kEnoughSchoolEntries) {
        m_schoolListTag = tag;
        m_busy.showBigAI(QStringLiteral("Henter skoleliste"));
        m_isWaitingForSchoolList = true;
        getSchools();
        return;
    }
    m_isWaitingForSchoolList = false;
    showSchoolArrayList(tag);
}

void SchoolPicker::closeSchoolView(Button *sender)
{
    m_list.close(sender);
}

void SchoolPicker::getSchools()
{
    m_service.send(
        Endpoint::GetSchools, QList<EndpointArg> {},
        [this](const HttpResponse &response) { getSchoolsSuccess(response); },
        [this](const HttpError &error) { getSchoolsFailed(error); });
}

// If enough schools became known in the meantime, the response is ignored but a waiting picker is
// still shown. The overlay is hidden only when something was waiting.
void SchoolPicker::getSchoolsSuccess(const HttpResponse &response)
{
    MemberLists &s = m_member;
    // The same bound as for asking: an answer is applied whenever the picker would have asked for it.
    if (s.schoolArray.size() < PickerLists::kEnoughSchoolEntries) {
        const QJsonValue schools = response.json()[QLatin1String("schools")];
        const QStringList names = PickerLists::schoolNames(schools);
        if (names.isEmpty()) {
            // Nothing to choose from: the lists stay as they were rather than losing the schools known.
            qCInfo(lcSchools) << "the school list came without schools";
            giveUpWaiting();
            return;
        }
        PickerLists::setSchools(s, names);
        m_persistence.saveSchoolLists();
    }
    if (m_isWaitingForSchoolList) {
        m_isWaitingForSchoolList = false;
        showSchoolArrayList(m_schoolListTag);
        m_busy.hideBigAI();
    }
}

// Only the error message is logged. What the member sees is left to `giveUpWaiting`.
void SchoolPicker::getSchoolsFailed(const HttpError &error)
{
    qCInfo(lcSchools).noquote() << "school list download failed:" << error.message;
    giveUpWaiting();
}

// With nothing waiting, this returns at once, so at most one alert is shown per wait.
void SchoolPicker::giveUpWaiting()
{
    if (!m_isWaitingForSchoolList)
        return;
    m_isWaitingForSchoolList = false;
    m_busy.hideBigAI();
    m_list.clear();
    m_alerts.show(QStringLiteral("Skoleliste"),
        QStringLiteral("Vi fikk ikke hentet skolelisten. Sjekk internettilkoblingen din og prøv igjen."),
        QStringLiteral("OK"));
}

// The preselected row is the index of the sender's title. It is -1 when the title is not among the
// rows or the sender is gone.
void SchoolPicker::showSchoolArrayList(int tag)
{
    const MemberLists &s = m_member;
    const QStringList &rows = PickerLists::isSetUp(m_navigator) ? s.setupSchoolArray : s.schoolArray;
    const Ref<Button> sender = m_sender.lock();
    m_list.show(
        tag, rows, sender ? int(rows.indexOf(sender->title())) : -1, [this](int row) { choose(row); });
}

// The table's tag decides which field changes. The search school comes from `schoolArray`, and the
// member's own school from `setupSchoolArray`. `value` yields an empty string for a row outside
// the list.
void SchoolPicker::choose(int row)
{
    MemberLists &s = m_member;
    const Ref<Button> sender = m_sender.lock();
    if (m_list.table()->tag() == PickerLists::kSearchSchoolTag) {
        s.hasUpdatedSearchPrefs = true;
        s.searchSchool = s.schoolArray.value(row);
        if (sender)
            sender->setTitle(s.searchSchool);
    } else {
        s.myUser.school = s.setupSchoolArray.value(row);
        if (sender)
            sender->setTitle(s.myUser.school);
    }
    closeSchoolView(nullptr);
}

} // namespace vk
