// The match list.
#include "app/chat/MatchList.h"

#include "app/chat/ChatCodec.h"
#include "app/chat/MatchBanner.h"
#include "app/chat/MyMatchesScreen.h"
#include "app/model/MemberLists.h"
#include "app/model/Persistence.h"
#include "app/model/PreferenceKeys.h"
#include "app/model/Session.h"
#include "app/service/MatchService.h"
#include "app/service/Settings.h"
#include "app/shell/Alerts.h"
#include "platform/core/RunLoop.h"
#include "platform/services/Reachability.h"
#include "platform/storage/Preferences.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>

// The same category is declared in MyMatchesScreen.cpp, so the grid logs under "vk.matches" too.
Q_LOGGING_CATEGORY(lcMatchList, "vk.matches")

namespace vk {

namespace {
const QString kPollName = QStringLiteral("getMyMatches");
constexpr double kPollInterval = 15;
} // namespace

// The banner and the screen each get their own MatchPicture, built from the same toolkit, service
// and member-site base.
MatchList::MatchList(ScreenKit screen, RunLoop &loop, Preferences &preferences, Reachability &reachability,
    const Settings &settings, const Session &session, MemberLists &member, Navigator &navigator,
    Persistence &persistence, MatchService &service, Alerts &alerts)
    : m_loop(loop)
    , m_preferences(preferences)
    , m_session(session)
    , m_member(member)
    , m_persistence(persistence)
    , m_service(service)
    , m_alerts(alerts)
    , m_banner(std::make_unique<MatchBanner>(
          screen, member, loop, MatchPicture(screen.kit, service, settings.memberSiteLiveBase)))
    , m_screen(std::make_unique<MyMatchesScreen>(
          screen, loop, navigator, member, MatchPicture(screen.kit, service, settings.memberSiteLiveBase)))
{
    m_banner->tapped.connect([this] { gotoMyMatches(); });
    m_screen->showsUnread.connect([this] { unreadFound(); });
    m_screen->deleteAsked.connect(
        [this](const QString &matchID, int index) { startDeleteMatch(matchID, index); });
    // This runs in the constructor, before startPolling can be called, so dropDeletedMatches
    // already filters the first poll answer.
    loadUnsentDeletions();
    reachability.changed.connect([this](bool reachable) {
        if (reachable)
            sendUnsentDeletions();
    });
}

MatchList::~MatchList() = default;

void MatchList::scheduleNextStep()
{
    // std::exchange clears the push flag even when a banner run is going on. A push during a run
    // therefore gets only the regular 15-second step.
    if (std::exchange(m_pollAgain, false) && !m_banner->isRunning()) {
        // The pending timer is cancelled first, so the pushed step does not also leave a second
        // timed step queued.
        m_loop.cancelNamed(kPollName);
        getMyMatches();
        return;
    }
    m_loop.afterNamed(kPollName, kPollInterval, [this] { getMyMatches(); });
}

bool MatchList::pollNow()
{
    if (!m_session.isLoggedIn || !m_member.myUser.hasProfile)
        return false;
    // While a request is outstanding the push only sets the flag. scheduleNextStep then runs the
    // next step as soon as that answer arrives.
    if (m_isGettingMatches) {
        m_pollAgain = true;
        return true;
    }
    m_loop.cancelNamed(kPollName);
    getMyMatches();
    return true;
}

void MatchList::startPolling()
{
    // Unlike pollNow, this checks only for a match profile and not for a logged-in session.
    if (m_member.myUser.hasProfile)
        getMyMatches();
}

void MatchList::stopPolling()
{
    m_pollAgain = false;
    m_loop.cancelNamed(kPollName);
}

void MatchList::getMyMatches()
{
    // A banner run or an outstanding request: try again later. Every such call keeps its own chain.
    if (m_banner->isRunning() || m_isGettingMatches) {
        scheduleNextStep();
        return;
    }
    // The flag is set before sending, so any getMyMatches call made before the answer is deferred.
    m_isGettingMatches = true;
    // Unconfirmed deletions are resent with every poll step, before the poll request itself.
    sendUnsentDeletions();
    m_service.send(
        Endpoint::GetMyMatches, { m_member.myUser.userID },
        [this](const HttpResponse &r) { getMyMatchesSuccess(r); },
        [this](const HttpError &e) { getMyMatchesFailed(e); });
}

void MatchList::getMyMatchesSuccess(const HttpResponse &response)
{
    MemberLists &s = m_member;
    m_hasNewMessages = false;
    m_isGettingMatches = false;
    QList<MyMatch> answer = ChatCodec::decodeMatches(response.body);
    // Order matters here. Unconfirmed deletions are dropped first, so a match the member deleted
    // is not taken for a new one (it is no longer in myMatches). Both comparisons then run against
    // the old myMatches, which is replaced only afterwards.
    dropDeletedMatches(answer);
    m_hasNewMessages = markNewMessages(answer);
    collectNewMatches(answer);

    // The member's list follows the service's only when it brings something new: a match missing from
    // the answer, or a changed name or picture alone, leaves it as it is.
    if (!s.newMatchesArray.isEmpty()) {
        s.myMatches = answer;
        m_persistence.saveLoginInfo();
        populateMatches();
        // Starting a run makes getMyMatches defer until the last banner has slid out.
        m_banner->startRun();
    }
    if (m_hasNewMessages) {
        s.myMatches = answer;
        m_persistence.saveLoginInfo();
        // When new matches and new messages arrive together, the list is assigned and saved twice,
        // and unreadFound fires here once more after markNewMessages.
        unreadFound();
    }
    scheduleNextStep();
}

void MatchList::getMyMatchesFailed(const HttpError &error)
{
    // The flag is cleared first, so the scheduled step can send again.
    m_isGettingMatches = false;
    qCInfo(lcMatchList) << "match poll failed:" << error.message;
    // A failed request must not end the poll: a member on a flaky network would never hear of a match again.
    scheduleNextStep();
}

// This compares every answer entry with every known match by matchID. Example: known counter 4 and
// fresh counter 6 flags both copies with newMessages = 1; a fresh counter of 4 flags nothing. A
// match absent from myMatches is never flagged here. Each rise emits unreadFound and pops that
// cell's badge.
bool MatchList::markNewMessages(QList<MyMatch> &answer)
{
    MemberLists &s = m_member;
    bool any = false;
    for (MyMatch &fresh : answer) {
        for (qsizetype i = 0; i < s.myMatches.size(); ++i) {
            MyMatch &known = s.myMatches[i];
            if (known.matchID != fresh.matchID || fresh.counter <= known.counter)
                continue;
            fresh.newMessages = 1;
            known.newMessages = 1;
            any = true;
            unreadFound();
            m_screen->popBadge(known.matchID);
        }
    }
    return any;
}

// A match counts as new when its matchID is not in myMatches. It is appended to newMatchesArray
// without any check against entries already there.
void MatchList::collectNewMatches(const QList<MyMatch> &answer)
{
    MemberLists &s = m_member;
    for (const MyMatch &fresh : answer) {
        const bool known = std::any_of(s.myMatches.cbegin(), s.myMatches.cend(),
            [&](const MyMatch &m) { return m.matchID == fresh.matchID; });
        if (!known)
            s.newMatchesArray.append(fresh);
    }
}

void MatchList::gotoMyMatches()
{
    m_screen->gotoMyMatches();
}

void MatchList::populateMatches()
{
    m_screen->populateMatches();
}

void MatchList::startDeleteMatch(const QString &matchID, int index)
{
    // The id is held for the alert; the index given to doDeleteMatch is not used to find the
    // match.
    m_deleteMatchID = matchID;
    m_alerts.show(QStringLiteral("Slette match?"),
        QStringLiteral("Er du sikker på at du vil slette denne matchen? Dette kan ikke angres."),
        QStringLiteral("Avbryt"),
        { { QStringLiteral("Slett match"), [this, index] { doDeleteMatch(index); } } });
}

void MatchList::doDeleteMatch(int /*index*/)
{
    MemberLists &s = m_member;
    // std::exchange clears the id, so a second confirmation finds a null id and takes the "gone"
    // path, which just rebuilds the grid.
    const QString id = std::exchange(m_deleteMatchID, QString());
    const auto it = std::find_if(
        s.myMatches.begin(), s.myMatches.end(), [&](const MyMatch &m) { return m.matchID == id; });
    if (id.isNull() || it == s.myMatches.end()) {
        qCInfo(lcMatchList) << "the match to delete is gone already";
        populateMatches();
        return;
    }
    // The deletion is keyed by the two users' ids rather than the matchID, which is what
    // dropDeletedMatches looks up.
    const UnsentDeletion deletion { s.myUser.userID, it->userID };
    s.myMatches.erase(it);
    // Stored at once: a deleted match that came back with the next start would stay, as the service's
    // list no longer names it and a missing match leaves the member's list as it is.
    m_persistence.saveMyMatchesArray();
    // An identical pending deletion is not stored twice, but it is still sent again below.
    if (!m_unsentDeletions.contains(deletion)) {
        m_unsentDeletions.append(deletion);
        storeUnsentDeletions();
    }
    sendDeletion(deletion, true);
}

void MatchList::sendDeletion(const UnsentDeletion &deletion, bool live)
{
    // The in-flight entry keeps sendUnsentDeletions from sending the same pair again while this
    // request is outstanding. Both callbacks remove it.
    m_deletionsInFlight.append(deletion);
    m_service.send(
        Endpoint::DeleteMatch, { deletion.fromID, deletion.toID },
        [this, deletion, live](const HttpResponse &r) {
            m_deletionsInFlight.removeOne(deletion);
            if (live)
                populateMatches();
            // Done, or no match between the two any more: either way there is nothing left to delete.
            if (r.status / 100 != 2 && r.status != 404) {
                qCInfo(lcMatchList) << "Delete match failed: the service answered" << r.status;
                return;
            }
            // Only the first 200 characters of the response body are logged.
            qCInfo(lcMatchList).noquote() << "match deleted:" << r.text().left(200);
            if (m_unsentDeletions.removeOne(deletion))
                storeUnsentDeletions();
        },
        [this, deletion, live](const HttpError &e) {
            m_deletionsInFlight.removeOne(deletion);
            if (live)
                populateMatches();
            qCInfo(lcMatchList) << "Delete match failed" << e.message << "- kept to delete again";
        });
}

void MatchList::sendUnsentDeletions()
{
    const QString me = m_member.myUser.userID;
    // The loop runs over a copy, so changes to m_unsentDeletions during it cannot disturb the
    // iteration.
    for (const UnsentDeletion &deletion : QList(m_unsentDeletions)) {
        // Only deletions made by the signed-in member are sent; entries stored under another user
        // id stay in the list untouched.
        if (deletion.fromID == me && !m_deletionsInFlight.contains(deletion))
            sendDeletion(deletion, false);
    }
}

void MatchList::dropDeletedMatches(QList<MyMatch> &answer) const
{
    const QString me = m_member.myUser.userID;
    // A match is hidden while a deletion from this member to that match's user is still pending.
    answer.removeIf([&](const MyMatch &match) {
        return m_unsentDeletions.contains(UnsentDeletion { me, match.userID });
    });
}

void MatchList::loadUnsentDeletions()
{
    // A missing or unparsable stored value yields no array items, so the list stays empty. Entries
    // with an empty id and duplicates are skipped.
    const QByteArray stored
        = m_preferences.textValue(keys::unsentMatchDeletions).value_or(QString()).toUtf8();
    for (const QJsonValue &item : QJsonDocument::fromJson(stored).array()) {
        const QJsonObject o = item.toObject();
        const UnsentDeletion deletion { o.value(QLatin1String("from")).toString(),
            o.value(QLatin1String("to")).toString() };
        if (!deletion.fromID.isEmpty() && !deletion.toID.isEmpty() && !m_unsentDeletions.contains(deletion))
            m_unsentDeletions.append(deletion);
    }
}

void MatchList::storeUnsentDeletions()
{
    QJsonArray list;
    for (const UnsentDeletion &deletion : m_unsentDeletions)
        list.append(QJsonObject {
            { QStringLiteral("from"), deletion.fromID }, { QStringLiteral("to"), deletion.toID } });
    // The list is written as a compact JSON array of {"from","to"} objects under the key that
    // loadUnsentDeletions reads.
    m_persistence.setText(
        keys::unsentMatchDeletions, QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact)));
}

} // namespace vk
