// The recruits' history and rewards: the hourly check for recruits not yet shown, the news screen with the
// reward remainder, and the history of all recruits.
#pragma once

#include "app/model/Records.h"
#include "platform/ui/Geometry.h"

#include <QJsonObject>
#include <QList>
#include <memory>

namespace vk {

class Button;
class TableView;
class View;
class ViewController;

class RecruitHistory final
{
public:
    static constexpr double kCheckInterval = 3600;
    static constexpr double kFirstCheckDelay = 30;
    static constexpr double kAfterNewsInterval = 36500;

    explicit RecruitHistory(ViewController &vc)
        : m_vc(vc)
    {
    }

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

    [[nodiscard]] const QList<Person> &recruitments() const { return m_recruitments; }
    [[nodiscard]] const QList<Person> &allRecruitments() const { return m_allRecruitments; }
    [[nodiscard]] int totalRecruitments() const { return m_total; }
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

    ViewController &m_vc;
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
