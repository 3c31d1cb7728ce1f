// Reporting the candidate on the front card: a confirmation, the report, and its outcome.
#pragma once

namespace vk {

class Alerts;
class CandidateCards;
class MatchService;

class CandidateReport final
{
public:
    CandidateReport(const CandidateCards &cards, MatchService &service, Alerts &alerts)
        : m_cards(cards)
        , m_service(service)
        , m_alerts(alerts)
    {
    }

    // The report link: asks for confirmation.
    void startReportUser();
    // Reports the candidate on the front card.
    void reportUser();

private:
    const CandidateCards &m_cards;
    MatchService &m_service;
    Alerts &m_alerts;
};

} // namespace vk
