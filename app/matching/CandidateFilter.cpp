// The candidate filter.
#include "app/matching/CandidateFilter.h"

#include "platform/devices/LocationManager.h"

#include <cmath>

namespace vk {

namespace {
constexpr float kNoLimitKm = 10000000.0F;
constexpr double kEarthRadiusKm = 6371.0088;
constexpr double kRadians = M_PI / 180.0;
// The ellipsoid's distances differ from the mean sphere's by well under 1 %; only members within that
// margin of the bound need the exact geodesic.
constexpr double kSphereMargin = 0.01;

double sphereKm(double lat1, double lon1, double lat2, double lon2)
{
    const double dLat = (lat2 - lat1) * kRadians;
    const double dLon = (lon2 - lon1) * kRadians;
    const double h = std::sin(dLat / 2) * std::sin(dLat / 2)
        + std::cos(lat1 * kRadians) * std::cos(lat2 * kRadians) * std::sin(dLon / 2) * std::sin(dLon / 2);
    return 2 * kEarthRadiusKm * std::asin(std::min(1.0, std::sqrt(h)));
}

} // namespace

float CandidateFilter::limitKm(float searchDistance)
{
    return searchDistance < 200 ? searchDistance : kNoLimitKm;
}

QString CandidateFilter::withCohortPrefix(const QString &kull)
{
    if (kull == QLatin1String("Alle"))
        return kull;
    const qsizetype at = kull.indexOf(QLatin1String("Vako"));
    if (at >= 0 && at < 101)
        return kull;
    return QStringLiteral("Vako %1").arg(kull);
}

float CandidateFilter::distanceKm(double lat1, double lon1, double lat2, double lon2)
{
    return float(LocationManager::distanceMeters(lat1, lon1, lat2, lon2) / 1000.0);
}

QList<VSUser> CandidateFilter::filter(
    const QList<VSUser> &users, const SearchPreferences &prefs, const Context &context)
{
    const float limit = limitKm(prefs.distance);
    const QString gender = prefs.gender.toLower();
    const QString kull = prefs.kull.toLower();
    const QString school = prefs.school.toLower();
    const bool anyKull = kull == QLatin1String("alle");
    const bool anySchool = school == QLatin1String("alle skoler");
    // The entry the design leaves without a rule: every school but the member's own.
    const bool otherSchools = school == QLatin1String("alle utenom min skole");
    const QString ownSchool = context.ownSchool.toLower();

    auto withinDistance = [&](const VSUser &u) {
        if (limit >= kNoLimitKm)
            return true; // farther than any two places on the earth
        const double rough = sphereKm(context.latitude, context.longitude, u.lat, u.lon);
        if (rough < double(limit) * (1 - kSphereMargin))
            return true;
        if (rough > double(limit) * (1 + kSphereMargin) + 0.01)
            return false;
        return !(distanceKm(context.latitude, context.longitude, u.lat, u.lon) > limit);
    };
    // The list shares one copy of each gender, cohort and school: a value seen before is known by its
    // address, and only new ones are compared.
    class SameText
    {
    public:
        explicit SameText(const QString &lowered)
            : m_lowered(lowered)
        {
        }
        bool operator()(const QString &value)
        {
            if (isAt(value, m_same))
                return true;
            if (isAt(value, m_other))
                return false;
            const bool same = value.compare(m_lowered, Qt::CaseInsensitive) == 0;
            (same ? m_same : m_other) = value;
            return same;
        }

    private:
        static bool isAt(const QString &value, QStringView seen)
        {
            return value.constData() == seen.data() && value.size() == seen.size() && !seen.isNull();
        }

        const QString &m_lowered;
        QStringView m_same;
        QStringView m_other;
    };
    SameText isGender(gender), isKull(kull), isSchool(school), isOwnSchool(ownSchool);

    QList<VSUser> found;
    for (const VSUser &u : users) {
        if (!isGender(u.sex))
            continue;
        if (!anyKull && !isKull(u.vakoKull))
            continue;
        if (otherSchools ? isOwnSchool(u.school) : !anySchool && !isSchool(u.school))
            continue;
        if (context.viewed.contains(u.userID))
            continue;
        if (!withinDistance(u))
            continue;
        found.append(u);
    }
    return found;
}

} // namespace vk
