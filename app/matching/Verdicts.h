// Likes and dislikes: recorded and stored on the phone, sent to the match service (again later when a
// request fails), and the card animated away; a mutual like opens the match screen.
#pragma once

#include "app/model/Records.h"
#include "platform/core/Signal.h"
#include "platform/ui/Geometry.h"

#include <QList>
#include <QString>
#include <optional>

namespace vk {

class Button;
class CandidateCards;
class CandidateSearch;
class MatchService;
class Navigator;
class Persistence;
class Preferences;
class Reachability;
class Toolkit;
struct MemberLists;

class Verdicts final
{
public:
    // A verdict kept until the match service has answered it.
    struct Unsent
    {
        QString fromID;
        QString toID;
        QString action; // "like" or "dislike"
        bool operator==(const Unsent &) const = default;
    };

    Verdicts(Preferences &preferences, Reachability &reachability, Persistence &persistence,
        MemberLists &member, const Navigator &navigator, Toolkit &kit, MatchService &service,
        CandidateCards &cards, const CandidateSearch &search);
    ~Verdicts();

    // A like became a match with the member of this id; `candidate` is who they are when still known (the
    // answer to a like sent again later may come after they left the user list).
    Signal<const QString &, const std::optional<VSUser> &> matched;

    // The buttons of the cards, and the drag gesture.
    void likeMatch(const Ref<Button> &button);
    void dislikeMatch(const Ref<Button> &button);
    // Archives both lists and flushes once.
    void saveLikesDislikesArray();

    // Verdicts whose request failed, oldest first; stored, and sent again in order at start-up and
    // when the network comes back.
    [[nodiscard]] const QList<Unsent> &unsent() const { return m_unsent; }
    void sendUnsentVerdicts();

private:
    void send(const Unsent &verdict, bool live);
    void delivered(const Unsent &verdict);
    void likeSuccess(const Unsent &verdict, const QString &answer);
    void retriedLikeSuccess(const Unsent &verdict, const QString &answer);
    void loadUnsent();
    void storeUnsent();

    Preferences &m_preferences;
    Persistence &m_persistence;
    MemberLists &m_member;
    const Navigator &m_navigator;
    Toolkit &m_kit;
    MatchService &m_service;
    CandidateCards &m_cards;
    const CandidateSearch &m_search;
    Ref<Button> m_currLikeButton;
    QList<Unsent> m_unsent;
    QList<Unsent> m_inFlight;
};

} // namespace vk
