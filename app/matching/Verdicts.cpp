// Likes and dislikes.
#include "app/matching/Verdicts.h"

#include "app/matching/CandidateCards.h"
#include "app/matching/CandidateSearch.h"
#include "app/model/MemberLists.h"
#include "app/model/Persistence.h"
#include "app/model/PreferenceKeys.h"
#include "app/service/MatchService.h"
#include "app/shell/Navigator.h"
#include "app/shell/Toolkit.h"
#include "platform/animation/Animator.h"
#include "platform/services/Reachability.h"
#include "platform/storage/Preferences.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcVerdicts, "vk.verdicts")

namespace vk {

namespace {
const QString kLike = QStringLiteral("like");
const QString kDislike = QStringLiteral("dislike");
} // namespace

Verdicts::Verdicts(Preferences &preferences, Reachability &reachability, Persistence &persistence,
    MemberLists &member, const Navigator &navigator, Toolkit &kit, MatchService &service,
    CandidateCards &cards, const CandidateSearch &search)
    : m_preferences(preferences)
    , m_persistence(persistence)
    , m_member(member)
    , m_navigator(navigator)
    , m_kit(kit)
    , m_service(service)
    , m_cards(cards)
    , m_search(search)
{
    loadUnsent();
    reachability.changed.connect([this](bool reachable) {
        if (reachable)
            sendUnsentVerdicts();
    });
}

Verdicts::~Verdicts() = default;

void Verdicts::saveLikesDislikesArray()
{
    m_persistence.saveLikesDislikesArray();
}

void Verdicts::dislikeMatch(const Ref<Button> &button)
{
    const int n = button == m_cards.card(2).dislikeButton ? 2 : 1;
    const auto candidate = m_cards.candidateOnCard(n);
    if (!candidate)
        return; // an emptied card: nobody to judge
    const Card &card = m_cards.card(n);
    if (m_navigator.viewMode() == ViewMode::Profile) {
        for (const Ref<Button> &b : { card.likeButton, card.dislikeButton, card.profButton })
            b->setUserInteractionEnabled(false);
        m_cards.closeProfile(n);
    }
    m_kit.buttonReleaseAnim(button);
    m_currLikeButton = button;
    m_cards.playVerdict(n, false);
    m_member.dislikesArray.append({ candidate->userID, kDislike });
    const Unsent verdict { m_member.myUser.userID, candidate->userID, kDislike };
    m_unsent.append(verdict);
    storeUnsent();
    saveLikesDislikesArray();
    send(verdict, true);
    m_kit.buttonReleaseAnim(button);
}

void Verdicts::likeMatch(const Ref<Button> &button)
{
    const int n = button == m_cards.card(1).likeButton ? 1 : 2;
    const auto candidate = m_cards.candidateOnCard(n);
    if (!candidate)
        return;
    if (m_navigator.viewMode() == ViewMode::Profile)
        m_cards.closeProfile(n);
    m_member.likesArray.append({ candidate->userID, kLike });
    const Unsent verdict { m_member.myUser.userID, candidate->userID, kLike };
    m_unsent.append(verdict);
    storeUnsent();
    saveLikesDislikesArray();
    m_currLikeButton = button;
    m_kit.buttonReleaseAnim(button);
    send(verdict, true);
}

void Verdicts::send(const Unsent &verdict, bool live)
{
    m_inFlight.append(verdict);
    const bool like = verdict.action == kLike;
    m_service.send(
        like ? Endpoint::AddLike : Endpoint::AddDislike, { verdict.fromID, verdict.toID },
        [this, verdict, live, like](const HttpResponse &r) {
            const QString answer = r.text();
            qCDebug(lcVerdicts).noquote() << verdict.action << "answer:" << answer;
            delivered(verdict);
            if (like && live)
                likeSuccess(verdict, answer);
            else if (like)
                retriedLikeSuccess(verdict, answer);
            if (!live)
                sendUnsentVerdicts();
        },
        [this, verdict](const HttpError &) {
            qCDebug(lcVerdicts) << verdict.action << "request failed; kept to send again";
            m_inFlight.removeOne(verdict);
        });
}

void Verdicts::delivered(const Unsent &verdict)
{
    m_inFlight.removeOne(verdict);
    if (m_unsent.removeOne(verdict))
        storeUnsent();
}

void Verdicts::sendUnsentVerdicts()
{
    // One at a time, oldest first, so the service sees them in the order they were given.
    for (const Unsent &verdict : m_unsent) {
        if (m_inFlight.contains(verdict))
            continue;
        send(verdict, false);
        return;
    }
}

void Verdicts::likeSuccess(const Unsent &verdict, const QString &answer)
{
    // The answer is about the member liked, though another button may have been pressed since: the card that
    // still holds them is the one animated and matched, the pressed button's first.
    const int pressed = m_currLikeButton == m_cards.card(2).likeButton ? 2 : 1;
    for (const int n : { pressed, 3 - pressed }) {
        const auto candidate = m_cards.candidateOnCard(n);
        if (!candidate || candidate->userID != verdict.toID)
            continue;
        if (answer == QLatin1String("ismatch"))
            matched(candidate->userID, candidate);
        m_cards.playVerdict(n, true);
        return;
    }
    // The list changed under the answer: nobody left to animate or to match.
}

void Verdicts::retriedLikeSuccess(const Unsent &verdict, const QString &answer)
{
    if (answer != QLatin1String("ismatch") || verdict.fromID != m_member.myUser.userID)
        return;
    std::optional<VSUser> candidate;
    for (const VSUser &user : m_search.allUsersArray()) {
        if (user.userID == verdict.toID) {
            candidate = user;
            break;
        }
    }
    matched(verdict.toID, candidate);
}

void Verdicts::loadUnsent()
{
    const QByteArray stored = m_preferences.textValue(keys::unsentVerdicts).value_or(QString()).toUtf8();
    for (const QJsonValue &item : QJsonDocument::fromJson(stored).array()) {
        const QJsonObject o = item.toObject();
        Unsent v { o.value(QLatin1String("from")).toString(), o.value(QLatin1String("to")).toString(),
            o.value(QLatin1String("action")).toString() };
        if (!v.toID.isEmpty() && (v.action == kLike || v.action == kDislike))
            m_unsent.append(v);
    }
}

void Verdicts::storeUnsent()
{
    QJsonArray list;
    for (const Unsent &v : m_unsent)
        list.append(QJsonObject { { QStringLiteral("from"), v.fromID }, { QStringLiteral("to"), v.toID },
            { QStringLiteral("action"), v.action } });
    m_persistence.setText(
        keys::unsentVerdicts, QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact)));
}

} // namespace vk
