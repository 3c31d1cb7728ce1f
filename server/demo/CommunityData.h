// Material for made-up members: Norwegian names, schools, about-me texts, cohorts and places around Oslo.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vk::server {

class CommunityData final
{
public:
    static constexpr double osloLat = 59.9139;
    static constexpr double osloLon = 10.7522;

    [[nodiscard]] static const std::vector<std::string> &schools();
    [[nodiscard]] static const std::vector<std::string> &girlNames();
    [[nodiscard]] static const std::vector<std::string> &boyNames();
    [[nodiscard]] static const std::vector<std::string> &lastNames();
    [[nodiscard]] static const std::vector<std::string> &aboutTexts();
    // The cohort text ("Vako 2026") of this year plus offset.
    [[nodiscard]] static std::string cohort(int yearOffset);
    [[nodiscard]] static int currentYear();
    // A user name made of plain letters and digits from a display name.
    [[nodiscard]] static std::string userNameFor(const std::string &name, std::int64_t number);
    // A place within radiusKm of central Oslo, drawn from state (a small deterministic generator).
    [[nodiscard]] static std::pair<double, double> placeNearOslo(double radiusKm, std::uint64_t &state);
    [[nodiscard]] static std::uint64_t nextRandom(std::uint64_t &state);
};

} // namespace vk::server
