// The on-phone candidate filter: which members of the user list a search shows, in the list's order.
#pragma once

#include "app/matching/CandidateSearch.h"
#include "app/model/Records.h"

#include <QSet>

namespace vk {

class CandidateFilter final
{
public:
    // Where the member is, and what the search leaves out.
    struct Context
    {
        double latitude = 0;
        double longitude = 0;
        QSet<QString> viewed; // user ids left out: liked, disliked, matched, the member's own
        QString ownSchool;
    };

    // The search's distance bound in km: the preference below 200, otherwise no bound.
    [[nodiscard]] static float limitKm(float searchDistance);
    // "2016" → "Vako 2016"; "Alle" and texts with "Vako" early on stay as they are.
    [[nodiscard]] static QString withCohortPrefix(const QString &kull);
    // The candidates among `users` (the cohort already prefixed), in order.
    [[nodiscard]] static QList<VSUser> filter(
        const QList<VSUser> &users, const SearchPreferences &prefs, const Context &context);
    // Kilometres as a 32-bit float, as the search compares and the cards show them.
    [[nodiscard]] static float distanceKm(double lat1, double lon1, double lat2, double lon2);
};

} // namespace vk
