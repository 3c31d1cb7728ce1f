// The match service's candidate search, where the service offers one: whether it does, and the pages of the
// current pass (the first page, then each next one by its cursor, until the last).
#pragma once

#include "app/matching/CandidateSearch.h"
#include "app/model/Records.h"

#include <QList>
#include <QString>
#include <functional>

namespace vk {

class MatchService;

// One answer of the search.
struct CandidatePage
{
    enum class Kind { Page, NotOffered, Failed } kind = Kind::Failed;
    QList<VSUser> candidates; // nearest first
};

class CandidatePages final
{
public:
    enum class Offer { Unknown, Asking, Offered, NotOffered };

    using Answer = CandidatePage;
    using AnswerHandler = std::function<void(const CandidatePage &)>;

    explicit CandidatePages(MatchService &service);

    [[nodiscard]] Offer offer() const { return m_offer; }
    // Asks the service, with a page of none, whether it searches; `decided` runs once the offer is known.
    void askWhetherOffered(const QString &userID, std::function<void()> decided);

    // Whether a search with these preferences goes on with the pass's next page.
    [[nodiscard]] bool continues(const SearchPreferences &prefs) const;
    [[nodiscard]] bool hasNextPage() const { return !m_cursor.isEmpty(); }
    [[nodiscard]] bool isLoading() const { return m_loading; }
    // The pass's next page, or the first of a new pass when the preferences are not the pass's or the pass
    // has ended. A later request or restart() drops the answer of an earlier one.
    void requestPage(
        const QString &userID, const SearchPreferences &prefs, double lat, double lon, AnswerHandler done);
    // The next request asks the first page.
    void restart();

    // The page size the app asks for.
    static constexpr int kPageSize = 20;

private:
    void send(const QString &userID, const SearchPreferences &prefs, double lat, double lon, int limit,
        const QString &cursor, std::function<void(const Answer &, const QString &next)> done);

    MatchService &m_service;
    Offer m_offer = Offer::Unknown;
    SearchPreferences m_passPrefs;
    QString m_cursor;
    bool m_inPass = false;
    bool m_loading = false;
    quint64 m_generation = 0;
};

} // namespace vk
