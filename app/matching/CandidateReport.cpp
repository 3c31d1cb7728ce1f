// Reporting a candidate.
#include "app/matching/CandidateReport.h"

#include "app/matching/CandidateCards.h"
#include "app/service/MatchService.h"
#include "app/shell/Alerts.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcReport, "vk.report")

namespace vk {

void CandidateReport::startReportUser()
{
    // Only "Ja, rapporter" runs reportUser(). "Avbryt" closes the alert and sends nothing.
    m_alerts.show(QStringLiteral("Rapporter bruker"),
        QStringLiteral("Er du sikker på at du vil rapportere denne brukeren? Vi vil få et anonymt tips og "
                       "vil ikke vite hvem som rapporterer. Rapportere bruker nå?"),
        QStringLiteral("Avbryt"), { { QStringLiteral("Ja, rapporter"), [this] { reportUser(); } } });
}

void CandidateReport::reportUser()
{
    // View 2 is read when it is the active view, otherwise view 1. An empty result means there is
    // no report and no alert.
    const auto candidate = m_cards.candidateOnCard(m_cards.activeView() == 2 ? 2 : 1);
    if (!candidate)
        return; // nobody on the front card to report
    // Only the candidate's user id is sent.
    m_service.send(
        Endpoint::ReportUser, { candidate->userID },
        [this](const HttpResponse &r) {
            // The response handler logs the body and shows the success alert without looking at
            // the status. Only an HttpError leads to the failure alert.
            qCDebug(lcReport).noquote() << "report answer:" << r.text();
            m_alerts.show(QStringLiteral("Rapportering vellykket"),
                QStringLiteral(
                    "Takk! Rapportertingen var vellykket. Vi skal se på rapporten så raskt som "
                    "mulig. Det kan ta litt tid før brukeren evt. blir fjernet, så vi anbefaler at "
                    "du disliker bildet for å slippe å få brukeren opp i dine søk frem til vi har "
                    "behandlet saken.\n\nMvh.\nVakonett."),
                QStringLiteral("OK"));
        },
        [this](const HttpError &) {
            // No retry is made. The member has to open the report link again.
            m_alerts.show(QStringLiteral("Rapportering mislyktes"),
                QStringLiteral("Rapporteringen mislyktes. Sjekker internettforbindelsen din og prøv igjen."),
                QStringLiteral("OK"));
        });
}

} // namespace vk
