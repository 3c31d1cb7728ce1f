// Reporting the candidate on the front card: a confirmation, the report, and its outcome.
#pragma once

namespace vk {

class ViewController;

class CandidateReport final
{
public:
    explicit CandidateReport(ViewController &vc)
        : m_vc(vc)
    {
    }

    // The report link: asks for confirmation.
    void startReportUser();
    // Reports the candidate on the front card.
    void reportUser();

private:
    ViewController &m_vc;
};

} // namespace vk
