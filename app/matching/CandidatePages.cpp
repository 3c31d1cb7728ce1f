// The match service's candidate search.
#include "app/matching/CandidatePages.h"

#include "app/matching/UserList.h"
#include "app/service/MatchService.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcPages, "vk.search.pages")

namespace vk {

CandidatePages::CandidatePages(MatchService &service)
    : m_service(service)
{
}

void CandidatePages::askWhetherOffered(const QString &userID, std::function<void()> decided)
{
    // While an ask is outstanding, a second call returns at once and its `decided` never runs;
    // only the first caller hears the outcome.
    if (m_offer == Offer::Asking)
        return;
    m_offer = Offer::Asking;
    // The probe sends empty preferences, zero coordinates, a limit of 0 and no cursor. It asks for
    // no candidates and only learns whether the service answers with a candidates array.
    send(
        userID, {}, 0, 0, 0, {}, [this, decided = std::move(decided)](const Answer &answer, const QString &) {
            // A Failed answer (a transport error) also ends as NotOffered, so a single network
            // failure here turns the service's search off.
            m_offer = answer.kind == Answer::Kind::Page ? Offer::Offered : Offer::NotOffered;
            qCInfo(lcPages) << (m_offer == Offer::Offered ? "the match service searches"
                                                          : "no search: the user list");
            decided();
        });
}

bool CandidatePages::continues(const SearchPreferences &prefs) const
{
    return m_inPass && hasNextPage() && prefs == m_passPrefs;
}

void CandidatePages::requestPage(
    const QString &userID, const SearchPreferences &prefs, double lat, double lon, AnswerHandler done)
{
    // A cursor is sent only when the preferences equal the pass's and a next page exists.
    // Otherwise the empty cursor asks for the first page of a new pass.
    const QString cursor = continues(prefs) ? m_cursor : QString();
    // The callback compares its captured generation with the current one. An answer overtaken by a
    // later request or by restart() is dropped without clearing m_loading or calling `done`.
    const quint64 generation = ++m_generation;
    m_loading = true;
    send(userID, prefs, lat, lon, kPageSize, cursor,
        [this, generation, prefs, done = std::move(done)](const Answer &answer, const QString &next) {
            if (generation != m_generation)
                return;
            m_loading = false;
            // Failed leaves the offer, cursor and pass untouched, so the next request asks for the
            // same page again.
            if (answer.kind == Answer::Kind::NotOffered)
                m_offer = Offer::NotOffered;
            if (answer.kind == Answer::Kind::Page) {
                m_passPrefs = prefs;
                m_inPass = true;
                // An empty `next` ends the pass. hasNextPage() turns false, so the following
                // request starts over from the first page.
                m_cursor = next;
            }
            done(answer);
        });
}

void CandidatePages::restart()
{
    // Bumping the generation drops any answer still in flight.
    ++m_generation;
    m_loading = false;
    m_inPass = false;
    m_cursor.clear();
}

void CandidatePages::send(const QString &userID, const SearchPreferences &prefs, double lat, double lon,
    int limit, const QString &cursor, std::function<void(const Answer &, const QString &next)> done)
{
    const QList<EndpointArg> args { userID, lat, lon, prefs.gender, double(prefs.distance), prefs.kull,
        prefs.school, limit, cursor };
    // Both handlers share the one completion.
    auto finish = std::make_shared<std::function<void(const Answer &, const QString &)>>(std::move(done));
    m_service.send(
        Endpoint::GetCandidates, args,
        [finish](const HttpResponse &response) {
            // A service that searches answers a JSON object with the candidates; anything else (a 404 of a
            // service without the search, a page of text) means it does not.
            const QJsonObject object = QJsonDocument::fromJson(response.body).object();
            // A non-200 status or a body without a candidates array means NotOffered. Only the
            // error handler yields Failed.
            if (response.status != 200 || !object.value(QLatin1String("candidates")).isArray()) {
                (*finish)(Answer { Answer::Kind::NotOffered, {} }, {});
                return;
            }
            (*finish)(Answer { Answer::Kind::Page, UserList::decodeCandidates(response.body) },
                object.value(QLatin1String("next")).toString());
        },
        [finish](const HttpError &) {
            (*finish)(Answer { Answer::Kind::Failed, {} }, {});
        });
}

} // namespace vk
