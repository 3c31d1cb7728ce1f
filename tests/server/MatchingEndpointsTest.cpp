// Matching as the app calls it: the user list, positions, likes and dislikes, matches and match profiles.
#include "ServerSuite.h"

#include "server/store/MemberStore.h"

#include <algorithm>

namespace vk::server::test {
namespace {

// Fixture whose helpers return the raw body of a like or dislike from one member to another;
// "ismatch" is the answer the tests look for.
class MatchingEndpoints : public ServerSuite<>
{
protected:
    static std::string like(const Member &from, const Member &to)
    {
        return body(get("/php/addLike.php", { { "fromid", id(from) }, { "toid", id(to) } }));
    }
    static std::string dislike(const Member &from, const Member &to)
    {
        return body(get("/php/addDislike.php", { { "fromid", id(from) }, { "toid", id(to) } }));
    }
};

TEST_F(MatchingEndpoints, UserListHoldsEveryProfileWithTheKeysTheFilterReads)
{
    // The sex and cohort asserted below are what addMember gives a member when only a name is
    // passed.
    const auto member = server().addMember("Nora");
    const auto users = json(get("/php/getAllUsers.php"))["users"];
    ASSERT_TRUE(users.is_array());
    // The list holds other members too, so the new one is found by its id.
    const auto it = std::find_if(
        users.begin(), users.end(), [&](const auto &user) { return user["userId"] == id(member); });
    ASSERT_NE(it, users.end());
    for (const char *key : { "randId", "userId", "userName", "displayName", "age", "sex", "infoText",
             "profilePic", "lat", "lon", "school", "vakoKull", "deviceToken", "pictures" })
        EXPECT_TRUE(it->contains(key)) << key;
    EXPECT_EQ((*it)["sex"], "jente");
    EXPECT_EQ((*it)["vakoKull"], "Vako 2027");
    EXPECT_TRUE((*it)["lat"].is_number());
    // Neither the e-mail address nor the device's installation goes to other members.
    EXPECT_NE((*it)["userName"], member.email);
    EXPECT_EQ((*it)["deviceToken"], "");
}

TEST_F(MatchingEndpoints, UserListFollowsChanges)
{
    const auto member = server().addMember("Ida");
    // A negative longitude is a valid position and must be stored with its sign.
    EXPECT_EQ(body(get("/php/updateLocation.php",
                  { { "userid", id(member) }, { "lat", "59.900000" }, { "lon", "-10.500000" } })),
        "SUCCESS");
    const auto users = json(get("/php/getAllUsers.php"))["users"];
    const auto it = std::find_if(
        users.begin(), users.end(), [&](const auto &user) { return user["userId"] == id(member); });
    ASSERT_NE(it, users.end());
    // The "59.900000" text must come back as a number equal to 59.9.
    EXPECT_DOUBLE_EQ((*it)["lat"].get<double>(), 59.9);
    EXPECT_DOUBLE_EQ((*it)["lon"].get<double>(), -10.5);
}

TEST_F(MatchingEndpoints, UserListCarriesATagAndIsNotSentAgainWhileItHoldsThatTag)
{
    const auto member = server().addMember("Tale");
    // Asks for the list with the member's session; an empty argument sends no If-None-Match header
    // at all.
    const auto listAs = [&](const std::string &ifNoneMatch) {
        auto headers = server().sessionOf(member.id);
        if (!ifNoneMatch.empty())
            headers.emplace("If-None-Match", ifNoneMatch);
        return server().client(Site::MatchService)->Get("/php/getAllUsers.php", headers);
    };
    const auto first = listAs("");
    ASSERT_EQ(first->status, 200);
    const auto tag = first->get_header_value("ETag");
    ASSERT_FALSE(tag.empty());

    struct Case
    {
        std::string ifNoneMatch;
        int status;
    };
    // The exact tag, its weak W/ form and a list that holds it all give 304; a tag that differs,
    // or no header, gives 200. Every answer carries the same tag, and the body is empty exactly
    // when the answer is 304.
    for (const auto &c : { Case { tag, 304 }, Case { "W/" + tag, 304 }, Case { "\"x\", " + tag, 304 },
             Case { "\"x\"", 200 }, Case { "", 200 } }) {
        const auto answer = listAs(c.ifNoneMatch);
        EXPECT_EQ(answer->status, c.status) << c.ifNoneMatch;
        EXPECT_EQ(answer->get_header_value("ETag"), tag);
        EXPECT_EQ(answer->body.empty(), c.status == 304);
    }

    // A change makes a new list with a new tag: the old tag gets the whole list.
    EXPECT_TRUE(server().context().members.updateLocation(member.id, 60.5, 11.5));
    const auto changed = listAs(tag);
    EXPECT_EQ(changed->status, 200);
    EXPECT_NE(changed->get_header_value("ETag"), tag);
    EXPECT_NE(changed->body.find("60.5"), std::string::npos);
}

TEST_F(MatchingEndpoints, PositionsOutsideTheEarthAreRefused)
{
    const auto member = server().addMember("Vera");
    // A latitude over 90, a longitude over 180, "nan" and a decimal comma are each refused with
    // 400.
    for (const auto &[lat, lon] : { std::pair { "91.000000", "10.000000" }, std::pair { "59.0", "181" },
             std::pair { "nan", "10" }, std::pair { "59,9", "10" } }) {
        EXPECT_EQ(get("/php/updateLocation.php", { { "userid", id(member) }, { "lat", lat }, { "lon", lon } })
                      ->status,
            400);
    }
    // None of the refused updates moved the member: the stored latitude is still the one addMember
    // gave.
    EXPECT_NEAR(*server().context().members.find(member.id)->lat, member.lat.value(), 1e-9);
}

TEST_F(MatchingEndpoints, ALikeIsAMatchExactlyWhenTheOtherLikedFirst)
{
    struct Case
    {
        const char *name;
        int otherVerdict; // 0 none, 1 like, 2 dislike
        bool mutual;
    };
    // A new pair of members for each case, so verdicts from an earlier case do not carry over.
    for (const auto &c :
        { Case { "not judged", 0, false }, Case { "liked first", 1, true }, Case { "disliked", 2, false } }) {
        const auto me = server().addMember("Jon", "gutt");
        const auto other = server().addMember("Kaja");
        if (c.otherVerdict == 1) {
            // The other member's like comes first and cannot be a match, since the first member
            // has not liked yet.
            EXPECT_NE(like(other, me), "ismatch");
        } else if (c.otherVerdict == 2) {
            EXPECT_NE(dislike(other, me), "ismatch");
        }
        EXPECT_EQ(like(me, other) == "ismatch", c.mutual) << c.name;
        // A dislike is never answered as a match, even after a mutual like.
        EXPECT_NE(dislike(me, other), "ismatch") << c.name;
    }
}

TEST_F(MatchingEndpoints, AddMatchOpensOnceAndThenNamesTheMatch)
{
    const auto me = server().addMember("Sondre", "gutt");
    const auto other = server().addMember("Hedda, 18");
    like(other, me);
    ASSERT_EQ(like(me, other), "ismatch");

    // The answer is five comma-separated fields: a match id, the two member ids, the member-site
    // base and the other member's display name.
    const auto created = body(get("/php/addMatch.php", { { "userid1", id(me) }, { "userid2", id(other) } }));
    std::vector<std::string> fields;
    // Splits on every comma; with npos, substr takes the rest of the text, so the last field is
    // pushed before the loop stops. Example: "7,1,2,b,n" gives five fields.
    for (std::size_t start = 0;;) {
        const auto comma = created.find(',', start);
        fields.push_back(created.substr(start, comma - start));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    ASSERT_EQ(fields.size(), 5u) << created;
    EXPECT_EQ(fields[1], id(me));
    EXPECT_EQ(fields[2], id(other));
    EXPECT_EQ(fields[3], server().config().memberSiteLiveBase());
    // The comma in the display name comes back as U+201A, so it cannot split the fields.
    EXPECT_EQ(fields[4], "Hedda\u201A 18");

    // With the members given in the other order, only the id of the match already opened comes
    // back.
    EXPECT_EQ(body(get("/php/addMatch.php", { { "userid1", id(other) }, { "userid2", id(me) } })), fields[0]);
}

TEST_F(MatchingEndpoints, NoMatchWithoutMutualLikes)
{
    const auto me = server().addMember("Aksel", "gutt");
    const auto other = server().addMember("Selma");
    like(me, other);
    const auto answer = get("/php/addMatch.php", { { "userid1", id(me) }, { "userid2", id(other) } });
    // Without a comma the answer is not the five-field form, so no match was opened.
    EXPECT_EQ(answer->body.find(','), std::string::npos);
    EXPECT_TRUE(json(get("/php/getMyMatches.php", { { "userid", id(me) } })).empty());
}

TEST_F(MatchingEndpoints, MatchListCarriesCountersAndDeletionRemovesTheMatch)
{
    const auto me = server().addMember("Vetle", "gutt");
    const auto other = server().addMember("Live");
    like(other, me);
    like(me, other);
    ASSERT_NE(body(get("/php/addMatch.php", { { "userid1", id(me) }, { "userid2", id(other) } })).find(','),
        std::string::npos);
    // One message from the other member, so both counters below must be 1.
    postForm("/php/sendMessage.php", { { "fromid", id(other) }, { "toid", id(me) }, { "message", "Hei" } });

    const auto matches = json(get("/php/getMyMatches.php", { { "userid", id(me) } }));
    ASSERT_EQ(matches.size(), 1u);
    const auto &match = matches[0];
    for (const char *key :
        { "matchID", "userID", "userID1", "userID2", "profilepic", "displayname", "counter", "newmessages" })
        EXPECT_TRUE(match.contains(key)) << key;
    EXPECT_EQ(match["userID"], id(other));
    EXPECT_EQ(match["displayname"], "Live");
    EXPECT_EQ(match["counter"], 1);
    EXPECT_EQ(match["newmessages"], 1);

    // Deleting removes the match for both members; a second delete then finds nothing and gets
    // 404.
    EXPECT_EQ(body(get("/php/deleteMatch.php", { { "fromid", id(me) }, { "toid", id(other) } })), "SUCCESS");
    EXPECT_TRUE(json(get("/php/getMyMatches.php", { { "userid", id(me) } })).empty());
    EXPECT_TRUE(json(get("/php/getMyMatches.php", { { "userid", id(other) } })).empty());
    EXPECT_EQ(get("/php/deleteMatch.php", { { "fromid", id(me) }, { "toid", id(other) } })->status, 404);
}

TEST_F(MatchingEndpoints, MatchProfileAnswersTheFirstUserInfo)
{
    const auto member = server().addMember("Tiril");
    const auto profile = json(get("/php/getMatchProfile.php", { { "userid", id(member) } }));
    // The profile is the first entry of the userInfo array.
    const auto &info = profile["userInfo"][0];
    for (const char *key :
        { "userID", "displayName", "profilePic", "infoText", "images", "age", "lat", "lon" })
        EXPECT_TRUE(info.contains(key)) << key;
    EXPECT_EQ(info["displayName"], "Tiril");
    // 18 is the age this test expects of a member added with only a name.
    EXPECT_EQ(info["age"], 18);
    // The app ignores an answer of ten characters or fewer: that is how an unknown member is answered.
    EXPECT_LE(body(get("/php/getMatchProfile.php", { { "userid", "424242" } })).size(), 10u);

    // A deactivated profile is shown to nobody, the same way.
    const auto viewer = server().addMember("Sander", "gutt");
    // Once the member is deactivated, another member asking for the profile gets 404, and the name
    // appears nowhere in the body.
    EXPECT_EQ(body(get("/php/deactivateAccount.php", { { "userid", id(member) } })), "SUCCESS");
    const auto hidden = getAs(viewer.id, "/php/getMatchProfile.php", { { "userid", id(member) } });
    ASSERT_TRUE(hidden);
    EXPECT_EQ(hidden->status, 404);
    EXPECT_EQ(hidden->body.find("Tiril"), std::string::npos);
}

} // namespace
} // namespace vk::server::test
