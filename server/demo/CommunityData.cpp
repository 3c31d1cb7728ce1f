// Material for made-up members: Norwegian names, schools, about-me texts, cohorts and places around Oslo.
#include "server/demo/CommunityData.h"

#include <cctype>
#include <cmath>
#include <ctime>

namespace vk::server {

const std::vector<std::string> &CommunityData::schools()
{
    // Each list is built once, on the first call, and then returned by reference; C++ makes that
    // first initialisation thread-safe.
    static const std::vector<std::string> names {
        "Oslo katedralskole",
        "Sogn videregående skole",
        "Elvebakken videregående skole",
        "Ullern videregående skole",
        "Nydalen videregående skole",
        "Bjerke videregående skole",
        "Foss videregående skole",
        "Hellerud videregående skole",
        "Ås videregående skole",
        "Ski videregående skole",
        "Sandvika videregående skole",
        "Lillestrøm videregående skole",
        "Bærum videregående skole",
        "Nesodden videregående skole",
        "Drøbak videregående skole",
        "Greåker videregående skole, Østfold",
        "Kalnes videregående skole, Østfold",
        "Askim videregående skole, Østfold",
        "Jessheim videregående skole",
        "Strømmen videregående skole",
    };
    return names;
}

const std::vector<std::string> &CommunityData::girlNames()
{
    static const std::vector<std::string> names {
        "Ingrid",
        "Nora",
        "Emma",
        "Sara",
        "Thea",
        "Ida",
        "Maja",
        "Sofie",
        "Julie",
        "Hanna",
        "Amalie",
        "Tuva",
        "Marte",
        "Frida",
        "Selma",
        "Vilde",
        "Mathilde",
        "Live",
        "Ella",
        "Aurora",
        "Oda",
        "Karoline",
        "Mia",
        "Tiril",
        "Andrea",
        "Åse",
        "Øydis",
        "Astrid",
        "Synne",
        "Helene",
        "Kaja",
        "Eline",
        "Silje",
        "Guro",
        "Hedda",
        "Sunniva",
    };
    return names;
}

const std::vector<std::string> &CommunityData::boyNames()
{
    static const std::vector<std::string> names {
        "Jonas",
        "Magnus",
        "Henrik",
        "Sander",
        "Markus",
        "Elias",
        "Tobias",
        "Mathias",
        "Sindre",
        "Even",
        "Ola",
        "Håkon",
        "Øyvind",
        "Åsmund",
        "Kristian",
        "Eirik",
        "Jakob",
        "Vetle",
        "Aksel",
        "Theodor",
        "Sebastian",
        "Martin",
        "Fredrik",
        "Lars",
    };
    return names;
}

const std::vector<std::string> &CommunityData::lastNames()
{
    static const std::vector<std::string> names {
        "Hansen",
        "Johansen",
        "Olsen",
        "Larsen",
        "Andersen",
        "Pedersen",
        "Nilsen",
        "Kristiansen",
        "Jensen",
        "Karlsen",
        "Berg",
        "Haugen",
        "Hagen",
        "Dahl",
        "Lie",
        "Solberg",
        "Bakke",
        "Strand",
        "Moen",
        "Lunde",
        "Sæther",
        "Aasen",
        "Holm",
        "Ødegård",
    };
    return names;
}

const std::vector<std::string> &CommunityData::aboutTexts()
{
    static const std::vector<std::string> texts {
        "Glad i fotball, ski og lange sommerkvelder.",
        "Snart vako! Elsker musikk og gode venner.",
        "Spiller håndball og går mye på tur i marka.",
        "Kaffe, konserter og spontane turer til sjøen.",
        "Jobber deltid på kafé. Drømmer om å reise jorden rundt.",
        "Danser, synger i kor og er alltid med på fest.",
        "Gamer litt, trener mye, ler enda mer.",
        "Liker fjellturer, hytteliv og bålkaffe.",
        "Elsker å bake og å se serier med venner.",
        "Snowboard om vinteren, padling om sommeren.",
        "Ny i byen og vil bli kjent med flere i avgangskullet!",
        "Skal på Vakotreffet i år – hvem blir med?",
    };
    return texts;
}

int CommunityData::currentYear()
{
    // Local time is used, so the year, and every cohort made from it, changes at local midnight at
    // the turn of the year.
    const std::time_t now = std::time(nullptr);
    std::tm parts {};
    localtime_r(&now, &parts);
    return parts.tm_year + 1900;
}

std::string CommunityData::cohort(int yearOffset)
{
    // With 2026 as the current year, an offset of 1 gives "Vako 2027" and an offset of 0 gives
    // "Vako 2026".
    return "Vako " + std::to_string(currentYear() + yearOffset);
}

std::string CommunityData::userNameFor(const std::string &name, std::int64_t number)
{
    std::string user;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        // ASCII letters and digits are kept in lower case; spaces, hyphens and other ASCII
        // characters are dropped.
        if (c < 0x80) {
            if (std::isalnum(c))
                user.push_back(static_cast<char>(std::tolower(c)));
            continue;
        }
        // The Norwegian letters in their usual plain spellings.
        const std::string rest = name.substr(i, 2);
        if (rest == "æ" || rest == "Æ")
            user += "ae";
        else if (rest == "ø" || rest == "Ø")
            user += "o";
        else if (rest == "å" || rest == "Å")
            user += "aa";
        ++i;
    }
    // "Åse" with 126 gives "aase126", and "Øydis" with 3 gives "oydis3"; the names hold no digits,
    // so the number always stands apart at the end.
    return user + std::to_string(number);
}

std::uint64_t CommunityData::nextRandom(std::uint64_t &state)
{
    // Each call moves state on by a fixed step and mixes that value with shifts and
    // multiplications, so the same starting state always gives the same sequence, and each draw
    // depends on how many came before it.
    state += 0x9E3779B97F4A7C15ull;
    std::uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

std::pair<double, double> CommunityData::placeNearOslo(double radiusKm, std::uint64_t &state)
{
    constexpr double kmPerDegree = 111.32;
    // Each call takes two draws from state; u lies in [0, 1) in steps of a millionth.
    const double u = static_cast<double>(nextRandom(state) % 1'000'000) / 1'000'000.0;
    // The bearing is drawn in thousandths of a degree and turned into radians.
    const double bearing = static_cast<double>(nextRandom(state) % 360'000) / 1000.0 * M_PI / 180.0;
    // The square root of u spreads points evenly over the disc's area; a plain radiusKm * u would
    // crowd them near the centre.
    const double distance = radiusKm * std::sqrt(u);
    // The cosine gives the northward part of the distance, with one degree of latitude taken as
    // 111.32 km.
    const double lat = osloLat + distance * std::cos(bearing) / kmPerDegree;
    const double lon
        = osloLon + distance * std::sin(bearing) / (kmPerDegree * std::cos(osloLat * M_PI / 180.0));
    return { lat, lon };
}

} // namespace vk::server
