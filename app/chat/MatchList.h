// The match list: the 15-second poll of the member's matches, telling new matches from new messages,
// the unread state of the chat buttons, and deleting a match. The banners and the "Mine Matcher" screen
// are its two parts.
#pragma once

#include "app/model/Records.h"
#include "app/shell/ScreenKit.h"
#include "platform/core/Signal.h"
#include "platform/net/HttpError.h"
#include "platform/net/HttpResponse.h"

#include <memory>

namespace vk {

class Alerts;
class MatchBanner;
class MatchService;
class MyMatchesScreen;
class Navigator;
class Persistence;
class Preferences;
class Reachability;
class RunLoop;
struct MemberLists;
struct Session;
struct Settings;

class MatchList final
{
public:
    MatchList(ScreenKit screen, RunLoop &loop, Preferences &preferences, Reachability &reachability,
        const Settings &settings, const Session &session, MemberLists &member, Navigator &navigator,
        Persistence &persistence, MatchService &service, Alerts &alerts);
    ~MatchList();

    // Unread messages were found: the chat buttons of the profile, the cards and the searching screen show it
    // until a chat opens.
    Signal<> unreadFound;

    [[nodiscard]] MatchBanner &banner() const { return *m_banner; }
    [[nodiscard]] MyMatchesScreen &screen() const { return *m_screen; }
    [[nodiscard]] bool isGettingMatches() const { return m_isGettingMatches; }
    [[nodiscard]] bool hasNewMessages() const { return m_hasNewMessages; }

    // One step of the poll; it schedules the next one 15 s after the answer (or the failure, or a busy
    // refusal).
    void getMyMatches();
    // The poll runs for a member with a match profile from the start of the session; signing out ends it.
    void startPolling();
    void stopPolling();
    // A push says a match has news: the poll's next step runs now (after the step on its way, when one
    // is). False when there is no poll: signed out, or no match profile.
    bool pollNow();

    // Opens the "Mine Matcher" screen.
    void gotoMyMatches();
    // Rebuilds the grid from the list.
    void populateMatches();

    // The long press on a cell: asks "Slette match?" for that match.
    void startDeleteMatch(const QString &matchID, int index);
    // "Slett match": deletes the match the member pressed. The alert's tag is the cell's index, but the
    // list may have been replaced while the alert was up, so the match is found by its id.
    void doDeleteMatch(int index);

    // A deletion the match service has not confirmed: sent again with every poll and when the network is
    // back, and its match is left out of the poll's answers meanwhile, so it does not return as new.
    struct UnsentDeletion
    {
        QString fromID;
        QString toID;
        bool operator==(const UnsentDeletion &) const = default;
    };
    [[nodiscard]] const QList<UnsentDeletion> &unsentDeletions() const { return m_unsentDeletions; }

private:
    // Completions of its own requests, loads and timers.
    void getMyMatchesSuccess(const HttpResponse &response);
    void getMyMatchesFailed(const HttpError &error);

    // Flags every match whose message count rose; true when any did.
    bool markNewMessages(QList<MyMatch> &answer);
    void collectNewMatches(const QList<MyMatch> &answer);
    void scheduleNextStep();
    // live: the member's own deletion, whose answer rebuilds the grid.
    void sendDeletion(const UnsentDeletion &deletion, bool live);
    void sendUnsentDeletions();
    void dropDeletedMatches(QList<MyMatch> &answer) const;
    void loadUnsentDeletions();
    void storeUnsentDeletions();

    RunLoop &m_loop;
    Preferences &m_preferences;
    const Session &m_session;
    MemberLists &m_member;
    Persistence &m_persistence;
    MatchService &m_service;
    Alerts &m_alerts;
    std::unique_ptr<MatchBanner> m_banner;
    std::unique_ptr<MyMatchesScreen> m_screen;
    bool m_isGettingMatches = false;
    bool m_hasNewMessages = false;
    bool m_pollAgain = false; // a push came while a step was on its way: the next step follows its answer
    QString m_deleteMatchID; // the match of the "Slette match?" alert
    QList<UnsentDeletion> m_unsentDeletions;
    QList<UnsentDeletion> m_deletionsInFlight;
};

} // namespace vk
