// The candidate search as the app calls it: filters, order, pages, who is left out, and who may ask.
#include "ServerSuite.h"

#include "server/store/CandidateStore.h"
#include "server/store/MatchStore.h"
#include "server/store/MemberStore.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <map>
#include <set>

namespace vk::server::test {
namespace {

struct Search
{
    std::string sex;
    std::string distance;
    std::string kull;
    std::string school;
};

class CandidateSearch : public ServerSuite<>
{
protected:
    // A member with a profile at a listed position (hundredths of a degree), in a school and a cohort.
    static Member place(const std::string &name, const std::string &sex, double lat, double lon,
        const std::string &school = "Fjellet skole", const std::string &kull = "Vako 2027")
    {
        auto member = server().addMember(name, sex);
        auto &members = server().context().members;
        EXPECT_TRUE(members.updateProfile(member.id, { name, 18, sex, "Om " + name, school, kull }));
        EXPECT_TRUE(members.updateLocation(member.id, lat, lon));
        member.lat = lat;
        member.lon = lon;
        member.school = school;
        return member;
    }

    static AppQuery::Values values(const Member &me, const Search &search, const std::string &cursor = {},
        const std::string &limit = "20")
    {
        AppQuery::Values values { { "userid", id(me) }, { "lat", std::to_string(*me.lat) },
            { "lon", std::to_string(*me.lon) }, { "sex", search.sex }, { "distance", search.distance },
            { "kull", search.kull }, { "school", search.school }, { "limit", limit } };
        if (!cursor.empty())
            values.emplace_back("cursor", cursor);
        return values;
    }

    static nlohmann::json page(const Member &me, const Search &search, const std::string &cursor = {},
        const std::string &limit = "20")
    {
        const auto answer = get("/php/getCandidates.php", values(me, search, cursor, limit));
        EXPECT_EQ(answer->status, 200) << answer->body;
        return json(answer);
    }

    // The display names of the first page.
    static std::vector<std::string> names(const Member &me, const Search &search)
    {
        std::vector<std::string> found;
        const auto answer = page(me, search);
        for (const auto &user : answer["candidates"])
            found.push_back(user["displayName"]);
        return found;
    }
};

TEST_F(CandidateSearch, EachFilterAloneAndCombinedNearestFirst)
{
    // A town of its own, far from the other tests' members; positions on the listed grid.
    const auto me = place("Søker", "gutt", 66.00, 14.00, "Fjellet skole");
    place("Ane", "jente", 66.01, 14.00, "Fjellet skole", "Vako 2027"); // 1.1 km
    place("Kari", "gutt", 66.02, 14.00, "Fjellet skole", "Vako 2027"); // 2.2 km
    place("Berit", "jente", 66.03, 14.00, "Åsgård skole", "Vako 2026"); // 3.3 km
    place("Dina", "jente", 66.27, 14.00, "Åsgård skole", "Vako 2027"); // 30 km
    place("Elin", "jente", 66.00, 14.50, "Åsgård skole", "Vako 2027"); // 22.7 km, east

    struct Case
    {
        const char *what;
        Search search;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        { "sex and distance", { "jente", "10", "Alle", "Alle skoler" }, { "Ane", "Berit" } },
        { "the other sex", { "gutt", "10", "Alle", "Alle skoler" }, { "Kari" } },
        { "a wider circle", { "jente", "25", "Alle", "Alle skoler" }, { "Ane", "Berit", "Elin" } },
        { "a cohort without its prefix", { "jente", "50", "2026", "Alle skoler" }, { "Berit" } },
        { "a cohort with it", { "jente", "50", "Vako 2027", "Alle skoler" }, { "Ane", "Elin", "Dina" } },
        { "a school, letter case aside", { "jente", "50", "Alle", "åSGÅRD SKOLE" },
            { "Berit", "Elin", "Dina" } },
        { "all but my school", { "jente", "50", "Alle", "Alle utenom min skole" },
            { "Berit", "Elin", "Dina" } },
        { "cohort, school and distance", { "jente", "25", "2027", "Åsgård skole" }, { "Elin" } },
        // From 200 km there is no bound; the school keeps the other tests' members out.
        { "distance Alle", { "jente", "200", "Alle", "Åsgård skole" }, { "Berit", "Elin", "Dina" } },
        { "nobody", { "jente", "1", "Alle", "Alle skoler" }, {} },
        // The whole earth searched for what nobody has: answered from the store's keys, not by reading
        // every member at every step.
        { "a school nobody has, no bound", { "jente", "200", "Alle", "Ingen slik skole" }, {} },
        { "a cohort nobody has, no bound", { "jente", "200", "Vako 1900", "Alle skoler" }, {} },
        { "both, no bound", { "gutt", "200", "1900", "Ingen slik skole" }, {} },
        { "a school nobody near has, 150 km", { "jente", "150", "Alle", "Ingen slik skole" }, {} },
    };
    for (const auto &c : cases)
        EXPECT_EQ(names(me, c.search), c.expected) << c.what;
}

TEST_F(CandidateSearch, EveryCombinationPagesThroughWhatTheAppsOwnFilterFindsNearestFirst)
{
    // Members near the searcher and on the far side of the earth, letter case mixed in schools and cohorts,
    // two in one cell; the other tests' members are in the answers too.
    auto me = place("Leter", "gutt", 72.00, 24.00, "Nordkapp skole", "Vako 2027");
    place("Hanne", "jente", 72.00, 24.00, "Nordkapp skole", "Vako 2027");
    place("Hilde", "jente", 72.00, 24.00, "NORDKAPP SKOLE", "vako 2026");
    place("Iben", "jente", 72.05, 24.10, "Åsgård skole", "Vako 2027");
    place("Jorunn", "jente", 72.40, 23.00, "ÅSGÅRD SKOLE", "VAKO 2027");
    place("Karen", "jente", 70.10, 29.90, "École Ås", "Vako 2026");
    place("Liv", "gutt", 72.01, 24.02, "Nordkapp skole", "Vako 2027");
    place("Mona", "jente", -45.00, -70.00, "Nordkapp skole", "Vako 2027");
    place("Nina", "jente", -45.00, 169.99, "école ås", "Vako 2026");
    const auto judged = place("Oda", "jente", 72.02, 24.00, "Nordkapp skole", "Vako 2027");
    server().context().matches.judge(me.id, judged.id, MatchStore::Verdict::Dislike);

    // What the app's filter makes of the user list, with the search's own rules beside it: the member's own
    // school left out, the searcher and whom the searcher judged left out, nearest first.
    struct Kull
    {
        const char *param;
        std::optional<std::string> cohort;
    };
    struct School
    {
        const char *param;
        CandidateStore::SchoolRule rule;
        std::string school;
    };
    const auto users = json(get("/php/getAllUsers.php"))["users"];
    const auto expected = [&](double lat, double lon, const std::string &sex, const std::string &distance,
                              const Kull &kull, const School &school) {
        const float limit = std::stof(distance);
        std::vector<std::pair<std::pair<float, std::int64_t>, std::string>> found;
        for (const auto &user : users) {
            const auto userId = std::stoll(user["userId"].get<std::string>());
            if (userId == me.id || userId == judged.id)
                continue;
            const float km = CandidateStore::distanceKm(lat, lon, user["lat"], user["lon"]);
            const std::string userSchool = user["school"];
            const bool sameSchool = CandidateStore::sameText(userSchool, school.school);
            if ((limit < 200 && km > limit) || !CandidateStore::sameText(user["sex"].get<std::string>(), sex)
                || (kull.cohort
                    && !CandidateStore::sameText(user["vakoKull"].get<std::string>(), *kull.cohort))
                || (school.rule == CandidateStore::SchoolRule::Only && !sameSchool)
                || (school.rule == CandidateStore::SchoolRule::AllButOwn && sameSchool))
                continue;
            found.push_back({ { km, userId }, user["displayName"] });
        }
        std::sort(found.begin(), found.end());
        std::vector<std::string> names;
        for (const auto &entry : found)
            names.push_back(entry.second);
        return names;
    };

    const std::pair<double, double> origins[] = { { 72.00, 24.00 }, { -44.50, -69.00 } };
    const Kull kulls[] = { { "Alle", std::nullopt }, { "2027", "Vako 2027" }, { "Vako 2026", "Vako 2026" },
        { "Vako 1900", "Vako 1900" } };
    const School schools[] = { { "Alle skoler", CandidateStore::SchoolRule::Any, "" },
        { "Alle utenom min skole", CandidateStore::SchoolRule::AllButOwn, "Nordkapp skole" },
        { "åsgård SKOLE", CandidateStore::SchoolRule::Only, "Åsgård skole" },
        { "ÉCOLE ÅS", CandidateStore::SchoolRule::Only, "École Ås" },
        { "Ingen slik skole", CandidateStore::SchoolRule::Only, "Ingen slik skole" } };
    for (const auto &[lat, lon] : origins) {
        me.lat = lat;
        me.lon = lon;
        for (const char *sex : { "jente", "GUTT" }) {
            for (const char *distance : { "1", "25", "199.5", "200" }) {
                for (const auto &kull : kulls) {
                    for (const auto &school : schools) {
                        const Search search { sex, distance, kull.param, school.param };
                        std::vector<std::string> seen;
                        std::string cursor;
                        for (int pages = 0; pages < 100; ++pages) {
                            const auto answer = page(me, search, cursor, "4");
                            for (const auto &user : answer["candidates"])
                                seen.push_back(user["displayName"]);
                            if (answer["next"].is_null())
                                break;
                            cursor = answer["next"];
                        }
                        EXPECT_EQ(seen, expected(*me.lat, *me.lon, sex, distance, kull, school))
                            << lat << "," << lon << " " << sex << " " << distance << " km, " << kull.param
                            << ", " << school.param;
                    }
                }
            }
        }
    }
}

TEST_F(CandidateSearch, TheBoundIsTheAppsOwnDistanceAndIncludesItsEdge)
{
    const auto me = place("Mål", "gutt", 67.00, 16.00);
    const auto there = place("Grense", "jente", 67.05, 16.00);
    const float km = CandidateStore::distanceKm(67.00, 16.00, 67.05, 16.00);
    // Written exactly, as the float the app compares with.
    const auto text = [](float value) {
        std::array<char, 32> digits {};
        return std::string(
            digits.data(), std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr);
    };
    const auto found = page(me, { "jente", text(km), "Alle", "Fjellet skole" })["candidates"];
    ASSERT_EQ(found.size(), 1U);
    EXPECT_EQ(found[0]["userId"], id(there));
    EXPECT_TRUE(
        page(me, { "jente", text(std::nextafter(km, 0.0F)), "Alle", "Fjellet skole" })["candidates"].empty());
}

TEST_F(CandidateSearch, LeavesOutTheMemberAndWhomTheyJudgedAndDeactivatedProfiles)
{
    const auto me = place("Jonas", "gutt", 68.00, 17.00);
    const auto twin = place("Jonas 2", "gutt", 68.00, 17.00); // the same cell: another member, not me
    const auto liked = place("Likt", "jente", 68.00, 17.01);
    const auto disliked = place("Ikke likt", "jente", 68.01, 17.00);
    const auto gone = place("Borte", "jente", 68.01, 17.01);
    const auto left = place("Igjen", "jente", 68.02, 17.00);
    auto &matches = server().context().matches;
    matches.judge(me.id, liked.id, MatchStore::Verdict::Like);
    matches.judge(me.id, disliked.id, MatchStore::Verdict::Dislike);
    // Whom others judged stays in the search.
    matches.judge(left.id, me.id, MatchStore::Verdict::Dislike);
    EXPECT_TRUE(server().context().members.deactivate(gone.id));

    EXPECT_EQ(names(me, { "jente", "10", "Alle", "Alle skoler" }), std::vector<std::string> { "Igjen" });
    EXPECT_EQ(names(me, { "gutt", "10", "Alle", "Alle skoler" }), std::vector<std::string> { "Jonas 2" });
}

TEST_F(CandidateSearch, CandidatesAreTheUserListsObjectsWithRoundedPositions)
{
    const auto me = place("Ola", "gutt", 69.00, 18.00);
    const auto other = place("Siri", "jente", 69.012345, 18.016789);
    const auto found = page(me, { "jente", "10", "Alle", "Alle skoler" })["candidates"];
    ASSERT_EQ(found.size(), 1U);
    EXPECT_DOUBLE_EQ(found[0]["lat"].get<double>(), 69.01);
    EXPECT_DOUBLE_EQ(found[0]["lon"].get<double>(), 18.02);
    const auto users = json(get("/php/getAllUsers.php"))["users"];
    const auto listed = std::find_if(
        users.begin(), users.end(), [&](const auto &user) { return user["userId"] == id(other); });
    ASSERT_NE(listed, users.end());
    EXPECT_EQ(found[0], *listed);
}

TEST_F(CandidateSearch, PagesFollowEachOtherWithoutRepeatsOrGapsWhileMembersMove)
{
    // 45 members at 15 listed positions: three share each cell, so the pages also cut between equals.
    auto me = place("Per", "gutt", 70.00, 20.00, "Sjøen skole");
    std::vector<Member> others;
    for (int i = 0; i < 45; ++i)
        others.push_back(
            place("Nr " + std::to_string(i), "jente", 70.00 + (i / 3) * 0.01, 20.00, "Sjøen skole"));
    const Search search { "jente", "100", "Alle", "Sjøen skole" };
    auto &members = server().context().members;

    std::vector<std::string> seen;
    std::string cursor;
    for (int pageNumber = 0;; ++pageNumber) {
        const auto answer = page(me, search, cursor, "7");
        for (const auto &user : answer["candidates"])
            seen.push_back(user["displayName"]);
        if (answer["next"].is_null())
            break;
        cursor = answer["next"];
        if (pageNumber == 1) {
            // The searcher walks away and sends the new position: the pages keep the order of where the
            // search began.
            EXPECT_TRUE(members.updateLocation(me.id, 70.30, 20.40));
            me.lat = 70.30;
            me.lon = 20.40;
            // One member seen moves within the part seen, one not yet seen within the rest.
            EXPECT_TRUE(members.updateLocation(others[0].id, 70.01, 20.00));
            EXPECT_TRUE(members.updateLocation(others[44].id, 70.12, 20.00));
        }
        ASSERT_LT(pageNumber, 10);
    }
    ASSERT_EQ(seen.size(), 45U);
    EXPECT_EQ(std::set<std::string>(seen.begin(), seen.end()).size(), 45U);
    // The member who moved nearer comes where the new place puts it, after the equals with lower ids.
    const auto at = std::find(seen.begin(), seen.end(), "Nr 44");
    ASSERT_NE(at, seen.begin());
    EXPECT_EQ(*(at - 1), "Nr 38");
}

TEST_F(CandidateSearch, OnlyTheMembersOwnSessionMaySearchAndBadValuesAreRefused)
{
    const auto me = place("Trine", "jente", 71.00, 22.00);
    const auto other = place("Tor", "gutt", 71.01, 22.00);
    const auto query = values(me, { "gutt", "10", "Alle", "Alle skoler" });
    EXPECT_EQ(getAs(other.id, "/php/getCandidates.php", query)->status, 403);
    EXPECT_EQ(getAs(std::nullopt, "/php/getCandidates.php", query)->status, 403);
    EXPECT_EQ(getAs(me.id, "/php/getCandidates.php", query)->status, 200);
    // A page of none: the question an app asks before it knows whether the service searches.
    auto ask = query;
    std::erase_if(ask, [](const auto &entry) { return entry.first == "limit"; });
    ask.emplace_back("limit", "0");
    EXPECT_EQ(body(getAs(me.id, "/php/getCandidates.php", ask)), R"({"candidates":[],"next":null})");
    // An app asks it at start, perhaps before it has restored which member it is; a session it needs.
    EXPECT_EQ(body(getAs(me.id, "/php/getCandidates.php", { { "userid", "" }, { "limit", "0" } })),
        R"({"candidates":[],"next":null})");
    EXPECT_EQ(getAs(std::nullopt, "/php/getCandidates.php", { { "limit", "0" } })->status, 403);

    struct Case
    {
        const char *key;
        const char *value;
    };
    for (const auto &[key, value] : { Case { "cursor", "1_2_3" }, Case { "cursor", "91_10_1_1" },
             Case { "cursor", "60_10_nan_1" }, Case { "cursor", "60_10_1_1_" }, Case { "limit", "-1" },
             Case { "limit", "101" }, Case { "lat", "95" }, Case { "distance", "-1" } }) {
        auto bad = query;
        std::erase_if(bad, [&](const auto &entry) { return entry.first == key; });
        bad.emplace_back(key, value);
        EXPECT_EQ(getAs(me.id, "/php/getCandidates.php", bad)->status, 400) << key << "=" << value;
    }
}

} // namespace
} // namespace vk::server::test
