// The recruits' history and rewards: the hourly check for recruits not yet shown, the news screen with the
// reward remainder, and the history of all recruits.
#pragma once

#include "app/model/Records.h"
#include "app/shell/ScreenKit.h"
#include "platform/core/Signal.h"
#include "platform/ui/Geometry.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <functional>
#include <memory>

namespace vk {

class Alerts;
class Button;
class CampaignTexts;
class MatchService;
class Navigator;
class RunLoop;
class TableView;
class View;
struct MemberLists;

class RecruitHistory final
{
public:
    static constexpr double kCheckInterval = 3600;
    static constexpr double kFirstCheckDelay = 30;
    static constexpr double kAfterNewsInterval = 36500;

    RecruitHistory(ScreenKit screen, RunLoop &loop, std::function<QDateTime()> currentTime,
        const MemberLists &member, Navigator &navigator, MatchService &service, const CampaignTexts &campaign,
        Alerts &alerts)
        : m_screen(screen)
        , m_loop(loop)
        , m_currentTime(std::move(currentTime))
        , m_member(member)
        , m_navigator(navigator)
        , m_service(service)
        , m_campaign(campaign)
        , m_alerts(alerts)
    {
    }

    // A check found no member id: the session cannot go on without signing in again.
    Signal<> mustSignInAgain;
    // The history has slid in over what was shown (0.4 s after it opened).
    Signal<> slidIn;

    // Checks for new recruits (one check at a time); the next check follows an hour after the answer.
    void getRecruitments();
    // The first check of a session comes half a minute after it starts; signing out ends the checks.
    void startChecking();
    void stopChecking();
    // Opens the recruitment history.
    void gotoVerveOversikt();
    // Fetches the history (also the list's pull to refresh).
    void updateRecruitmentsHistory();
    void goBackFromVerveOversikt();
    // Closes the news screen and tells the service its recruits were shown.
    void closeRecruitView(Button *sender);

    // The news screen's text for n new recruits, T in all and the reward at R.
    [[nodiscard]] static QString newsText(qsizetype n, int total, int required, const QString &successMsg);

    [[nodiscard]] bool isShowingRecruitments() const { return m_isShowing; }

private:
    void checkAnswered(const QByteArray &body);
    void checkFailed();
    void scheduleCheck(double seconds);
    void showRecruitView();
    void saveRecruitmentMessage(const QString &text);
    void clearRecruitView();
    void clearVerveOversikt();
    [[nodiscard]] bool ensureUserId();

    ScreenKit m_screen;
    RunLoop &m_loop;
    std::function<QDateTime()> m_currentTime;
    const MemberLists &m_member;
    Navigator &m_navigator;
    MatchService &m_service;
    const CampaignTexts &m_campaign;
    Alerts &m_alerts;
    QList<Person> m_recruitments;
    QList<Person> m_allRecruitments;
    int m_total = 0;
    bool m_isGetting = false;
    bool m_isShowing = false;
    Ref<View> m_recruitView;
    Ref<View> m_oversiktView;
    Ref<TableView> m_table;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace vk
