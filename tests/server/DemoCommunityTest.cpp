// The demo community that --demo seeds, as the app meets it after signing in as the demo member.
#include "ServerSuite.h"

#include "server/common/Encoding.h"
#include "server/http/EscapedText.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace vk::server::test {
namespace {

// Fixture for the seeded demo data; it adds a sign-in through the demo credentials and a distance
// check against a fixed point in central Oslo.
class DemoCommunity : public ServerSuite<true>
{
protected:
    // Each call signs in afresh and returns the parsed answer, so a test sees the demo member as
    // the server holds it at that moment, including any likes an earlier step made.
    static nlohmann::json signIn()
    {
        return json(get("/php/tarvik_login.php",
            { { "email", TestServer::demoEmail }, { "password", TestServer::demoPassword } }));
    }

    // Great-circle distance in kilometres from 59.9139, 10.7522, by the haversine formula with a
    // 6371 km mean Earth radius; inputs are in degrees. Example: a point 0.1° further north on the
    // same longitude gives dLat ≈ 0.001745 rad, a ≈ 7.6e-7 and 2·6371·asin(0.000873) ≈ 11.1 km.
    static double kilometresFromOslo(double lat, double lon)
    {
        constexpr double radians = M_PI / 180;
        const double dLat = (lat - 59.9139) * radians;
        const double dLon = (lon - 10.7522) * radians;
        // The haversine term: it is 0 for the same point and grows towards 1 for the antipode, so
        // the asin below stays in range.
        const double a = std::pow(std::sin(dLat / 2), 2)
            + std::cos(59.9139 * radians) * std::cos(lat * radians) * std::pow(std::sin(dLon / 2), 2);
        return 6371 * 2 * std::asin(std::sqrt(a));
    }
};

TEST_F(DemoCommunity, DemoMemberHasACompleteProfileInCentralOslo)
{
    const auto me = signIn();
    EXPECT_EQ(me["hasprofile"], true);
    // Equal to the bare member-site base would mean no picture of its own; any longer URL passes.
    EXPECT_NE(me["profilepic"], server().config().memberSiteLiveBase());
    EXPECT_EQ(me["images"].size(), 2u);
    EXPECT_FALSE(me["school"].get<std::string>().empty());
    // rfind from position 0 can only match at the start, so this checks that the cohort begins
    // with "Vako ".
    EXPECT_EQ(me["vakokull"].get<std::string>().rfind("Vako ", 0), 0u);
    EXPECT_NEAR(me["lat"].get<double>(), 59.9139, 1e-6);
    EXPECT_NEAR(me["lon"].get<double>(), 10.7522, 1e-6);
    // The picture URL is absolute; cutting the match-service base off leaves the path the test
    // client for that site can ask for, and 200 shows the picture is really served. This assumes
    // the URL begins with that base.
    EXPECT_EQ(
        server()
            .client(Site::MatchService)
            ->Get(me["profilepic"].get<std::string>().substr(server().config().matchServiceBase().size()))
            ->status,
        200);

    // A set, so a school listed twice counts once towards the ten.
    std::set<std::string> schools;
    for (const auto &school : me["schools"])
        schools.insert(school["name"].get<std::string>());
    EXPECT_GE(schools.size(), 10u);
    // find compares bytes, so these hold only if the answer carries the names in the same UTF-8
    // form as this file's literals.
    EXPECT_TRUE(std::any_of(schools.begin(), schools.end(),
        [](const auto &name) { return name.find("Ås") != std::string::npos; }));
    EXPECT_TRUE(std::any_of(schools.begin(), schools.end(),
        [](const auto &name) { return name.find("Østfold") != std::string::npos; }));
}

TEST_F(DemoCommunity, MembersAroundOsloOfBothGendersAndSeveralCohorts)
{
    const auto users = json(get("/php/getAllUsers.php"))["users"];
    EXPECT_GE(users.size(), 55u);
    std::set<std::string> sexes;
    std::set<std::string> cohorts;
    for (const auto &user : users) {
        // Streaming the display name makes a failing row name the member who sits more than 30 km
        // out.
        EXPECT_LE(kilometresFromOslo(user["lat"].get<double>(), user["lon"].get<double>()), 30.0)
            << user["displayName"];
        EXPECT_NE(user["profilePic"], server().config().memberSiteLiveBase());
        sexes.insert(user["sex"].get<std::string>());
        cohorts.insert(user["vakoKull"].get<std::string>());
    }
    // Exactly these two values: a third value or a missing one fails.
    EXPECT_EQ(sexes, (std::set<std::string> { "gutt", "jente" }));
    EXPECT_GE(cohorts.size(), 3u);
}

TEST_F(DemoCommunity, ExistingMatchHasAConversationAndSomeMembersAlreadyLikeTheDemoMember)
{
    const auto me = signIn();
    const auto myId = me["userID"].get<std::string>();
    // ASSERT, not EXPECT, so that matches[0] below is never read from an empty list.
    ASSERT_EQ(me["matches"].size(), 1u);
    const auto &match = me["matches"][0];
    const auto messages = json(get("/php/getChatMessages.php",
        { { "fromid", myId }, { "toid", match["userID"].get<std::string>() },
            { "matchid", match["matchID"].get<std::string>() } }));
    ASSERT_GE(messages.size(), 3u);
    // decode gives an empty result for broken escapes, so this checks that the stored chat text is
    // well formed.
    EXPECT_TRUE(EscapedText::decode(messages[0]["message"].get<std::string>()));

    // Each comparison with "ismatch" adds 1 or 0; only members who had already liked the demo
    // member answer a like with a match.
    int mutual = 0;
    const auto users = json(get("/php/getAllUsers.php"))["users"];
    ASSERT_FALSE(users.empty());
    for (const auto &user : users) {
        // The member's own id and the existing match are skipped, and only "jente" members are
        // liked. The likes stay stored after the test.
        if (user["userId"] != myId && user["userId"] != match["userID"] && user["sex"] == "jente")
            mutual += body(get("/php/addLike.php",
                          { { "fromid", myId }, { "toid", user["userId"].get<std::string>() } }))
                == "ismatch";
    }
    // The seed must hold some, but not all, members who liked the demo member first.
    EXPECT_GE(mutual, 2);
    EXPECT_LE(mutual, 8);
}

TEST_F(DemoCommunity, CampaignAndNewRecruitsAreThere)
{
    const auto texts = json(get("/php/getRecruitmentTexts.php"));
    // Each minimum requirement is the number 5, not the text "5".
    for (const char *key : { "minimumReq1", "minimumReq2", "minimumReqDefault" })
        EXPECT_EQ(texts[key], 5) << key;
    for (const char *key :
        { "screen1Header", "screen1Header2", "screen1HeaderDefault", "smsMessageText", "successMsg1" })
        EXPECT_FALSE(texts[key].get<std::string>().empty()) << key;
    // The invitation goes out as an SMS: every variant's text must fit one as it stands, so the demo member
    // can send it without editing (ISO-8859-1, at most 160 characters).
    for (const char *key : { "smsMessageText", "smsMessageText2", "smsMessageTextDefault" }) {
        const auto sms = texts[key].get<std::string>();
        EXPECT_LE(Encoding::characterCount(sms), 160u) << key;
        // The app's escape form keeps only characters beyond ISO-8859-1 as raw bytes.
        const auto escaped = Encoding::percentEncodeLatin1(sms);
        // Every byte of the escaped form must be below 0x80; a byte with the high bit set would be
        // a character outside ISO-8859-1 that the escape left raw.
        EXPECT_TRUE(std::all_of(escaped.begin(), escaped.end(), [](char c) { return (c & 0x80) == 0; }))
            << key << ": " << sms;
    }
    const auto image = texts["screen1Image"].get<std::string>();
    ASSERT_GT(image.size(), 23u);
    // As with the profile picture, the campaign image must be served at the path left after the
    // base.
    EXPECT_EQ(server()
                  .client(Site::MatchService)
                  ->Get(image.substr(server().config().matchServiceBase().size()))
                  ->status,
        200);

    // Recruitments are asked for the demo member's id, taken from a new sign-in.
    const auto recruits
        = json(get("/php/getRecruitments.php", { { "userid", signIn()["userID"].get<std::string>() } }));
    // Both the list and the total count say two recruits.
    EXPECT_EQ(recruits["data"].size(), 2u);
    EXPECT_EQ(recruits["recruitments_total_count"], 2);
}

} // namespace
} // namespace vk::server::test
