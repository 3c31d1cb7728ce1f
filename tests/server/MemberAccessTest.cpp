// Member sessions: every endpoint that acts for or reads about a member answers only that member's session.
#include "ServerSuite.h"

#include "server/common/Crypto.h"
#include "server/common/Jpeg.h"
#include "server/common/Timestamps.h"
#include "server/store/MatchStore.h"
#include "server/store/MemberStore.h"
#include "server/store/PictureStore.h"
#include "server/store/PushStore.h"
#include "server/store/RecruitmentStore.h"
#include "server/store/SessionStore.h"

#include <cmath>
#include <functional>
#include <thread>

namespace vk::server::test {
namespace {

// Helpers are static and reach the running server through server(), the same accessor the tests
// use, so they can be called from lambdas stored in the case tables.
class MemberAccessTest : public ServerSuite<>
{
protected:
    // Two members with an open match, as most member endpoints need.
    static std::pair<Member, Member> matchedPair()
    {
        // Both directions are judged Like before addMatch, so the store holds the verdicts as well
        // as the match for the pair. The access test later counts this match through
        // matchesOf(a.id) and expects exactly one.
        auto &matches = server().context().matches;
        const auto a = server().addMember("Ada");
        // Only b gets the second argument to addMember; a keeps the default.
        const auto b = server().addMember("Bo", "gutt");
        matches.judge(a.id, b.id, MatchStore::Verdict::Like);
        matches.judge(b.id, a.id, MatchStore::Verdict::Like);
        matches.addMatch(a.id, b.id);
        return { a, b };
    }

    static std::string smallJpeg()
    {
        // An 8 by 8 image at three bytes per pixel, so 192 bytes all set to 90: one flat colour,
        // just enough to pass through Jpeg::encode for the upload and picture store.
        return Jpeg::encode(Jpeg::Image { 8, 8, std::vector<unsigned char>(8 * 8 * 3, 90) });
    }

    // A request of one member endpoint on behalf of a (the acting member), b being the other party.
    using Request = std::function<httplib::Result(
        const std::optional<std::int64_t> &session, const Member &a, const Member &b)>;

    // Turns a GET endpoint into a Request. path and values are captured by value so the lambda can
    // be stored in the table. values is called only when the request runs, so the ids come from
    // whichever pair the loop passes in.
    static Request query(
        std::string path, std::function<AppQuery::Values(const Member &, const Member &)> values)
    {
        return [path, values](const std::optional<std::int64_t> &session, const Member &a, const Member &b) {
            // The session is forwarded as given: nullopt sends the request with no session at all.
            return getAs(session, path, values(a, b));
        };
    }
};

TEST_F(MemberAccessTest, EveryMemberEndpointAnswersOnlyTheSessionOfTheMemberItActsFor)
{
    // Called inside the updateDeviceToken values lambda, so a push installation is created for
    // every request that row makes, not once for the whole test.
    const auto installation = [] { return server().context().push.create("abc123", "desktop", 0).id; };
    // endpoint only labels failure messages; request does the work.
    struct Case
    {
        const char *endpoint;
        Request request;
    };
    // The first fifteen rows are GETs built with query. The last three build their own requests
    // because they post a form body, split their fields between the query string and the body, or
    // upload multipart data.
    const Case cases[] = {
        { "encryptUserId",
            query("/php/encryptUserId.php",
                [](auto &a, auto &) {
                    return AppQuery::Values { { "userid", id(a) } };
                }) },
        { "updateUserEmail",
            query("/php/updateUserEmail.php",
                [](auto &a, auto &) {
                    return AppQuery::Values { { "userid", id(a) }, { "email", a.email } };
                }) },
        { "updateDeviceToken",
            query("/php/updateDeviceToken.php",
                [&](auto &a, auto &) {
                    return AppQuery::Values { { "userid", id(a) }, { "devicetoken", installation() } };
                }) },
        { "updateProfile",
            query("/php/updateProfile.php",
                [](auto &a, auto &) {
                    // hasprofile is sent as YES, so A's own successful request leaves the profile
                    // flag that the loop checks set.
                    return AppQuery::Values { { "userid", id(a) }, { "displayname", "Ada" }, { "age", "19" },
                        { "sex", "jente" }, { "infotext", "Hei" }, { "school", "Ås" },
                        { "vakokull", "Vako 2027" }, { "hasprofile", "YES" } };
                }) },
        { "updateLocation",
            query("/php/updateLocation.php",
                [](auto &a, auto &) {
                    return AppQuery::Values { { "userid", id(a) }, { "lat", "59.900000" },
                        { "lon", "10.700000" } };
                }) },
        { "addLike",
            query("/php/addLike.php",
                [](auto &a, auto &b) {
                    return AppQuery::Values { { "fromid", id(a) }, { "toid", id(b) } };
                }) },
        { "addDislike",
            query("/php/addDislike.php",
                [](auto &a, auto &b) {
                    return AppQuery::Values { { "fromid", id(a) }, { "toid", id(b) } };
                }) },
        { "addMatch",
            query("/php/addMatch.php",
                [](auto &a, auto &b) {
                    return AppQuery::Values { { "userid1", id(a) }, { "userid2", id(b) } };
                }) },
        { "getMyMatches",
            query("/php/getMyMatches.php",
                [](auto &a, auto &) {
                    return AppQuery::Values { { "userid", id(a) } };
                }) },
        { "getChatMessages",
            query("/php/getChatMessages.php",
                [](auto &a, auto &b) {
                    // matchid is sent but left empty here. The second test sends a real match id
                    // that does not belong to the pair and expects 404.
                    return AppQuery::Values { { "fromid", id(a) }, { "toid", id(b) }, { "matchid", "" } };
                }) },
        { "deleteMatch",
            query("/php/deleteMatch.php",
                [](auto &a, auto &b) {
                    return AppQuery::Values { { "fromid", id(a) }, { "toid", id(b) } };
                }) },
        { "recruitment2",
            query("/php/recruitment2.php",
                [](auto &a, auto &) {
                    return AppQuery::Values { { "userid", id(a) }, { "phone", "91234567" },
                        { "numbers", "41234567" }, { "sms_message", "Bli med!" } };
                }) },
        { "saveRecMessage",
            query("/php/saveRecMessage.php",
                [](auto &a, auto &) {
                    return AppQuery::Values { { "userid", id(a) }, { "message", "Verv" },
                        { "date", "2027-01-01" } };
                }) },
        { "getRecruitments",
            query("/php/getRecruitments.php",
                [](auto &a, auto &) {
                    return AppQuery::Values { { "userid", id(a) } };
                }) },
        { "deactivateAccount",
            query("/php/deactivateAccount.php",
                [](auto &a, auto &) {
                    return AppQuery::Values { { "userid", id(a) } };
                }) },
        { "sendMessage",
            [](const std::optional<std::int64_t> &session, const Member &a, const Member &b) {
                // Same fields as the GET endpoints, but sent as a posted form through postFormAs.
                return postFormAs(session, "/php/sendMessage.php",
                    { { "fromid", id(a) }, { "toid", id(b) }, { "message", "hei" } });
            } },
        { "recruitment1",
            [](const std::optional<std::int64_t> &session, const Member &a, const Member &) {
                // userid goes in the query string and numbers in the form body, so the session
                // check has to look at both to find the member being acted for.
                return postFormAs(
                    session, "/php/recruitment1.php?userid=" + id(a), { { "numbers", "41234567" } });
            } },
        { "uploadPhoto",
            [](const std::optional<std::int64_t> &session, const Member &a, const Member &) {
                // A new UUID on every call, so repeated requests never reuse a picture id.
                const auto pictureId = Crypto::newUuid();
                // Each item is name, content, filename and content type. The three plain fields
                // leave filename and type empty; only userfile carries the JPEG.
                const httplib::MultipartFormDataItems parts { { "userid", id(a), "", "" },
                    { "imageid", pictureId, "", "" }, { "picmode", "gallery", "", "" },
                    { "userfile", smallJpeg(), "image.jpg", "image/jpeg" } };
                // The multipart body goes straight through the MatchService client.
                // headersOf(session) turns the optional session into the request headers.
                return server()
                    .client(Site::MatchService)
                    ->Post("/php/uploadPhoto.php?tag=1", headersOf(session), parts);
            } },
    };
    for (const auto &row : cases) {
        // A fresh pair for every row, so destructive rows such as deleteMatch and
        // deactivateAccount only touch members that no other row uses.
        const auto [a, b] = matchedPair();
        // Two refusals per row: B's session, which is a real member but the wrong one, and no
        // session. Both must give 403.
        for (const auto &[session, what] : { std::pair { std::optional<std::int64_t>(b.id), "B's session" },
                 std::pair { std::optional<std::int64_t>(), "no session" } }) {
            const auto refused = row.request(session, a, b);
            // ASSERT stops the row when there is no response at all, before refused-> is
            // dereferenced.
            ASSERT_TRUE(refused) << row.endpoint;
            EXPECT_EQ(refused->status, 403) << row.endpoint << " with " << what << ": " << refused->body;
        }
        // Nothing was done for A: the match, the conversation and the profile stand.
        EXPECT_EQ(server().context().matches.matchesOf(a.id).size(), 1u) << row.endpoint;
        // find(a.id) is dereferenced without a check because matchedPair has just added the
        // member.
        EXPECT_TRUE(server().context().members.find(a.id)->hasProfile) << row.endpoint;
        // A's own session runs only after both refusals. A 200 here shows that the same arguments
        // are valid, so the earlier 403s came from the session and not from a bad request.
        const auto own = row.request(a.id, a, b);
        ASSERT_TRUE(own) << row.endpoint;
        EXPECT_EQ(own->status, 200) << row.endpoint << " with A's session: " << own->body;
    }
}

TEST_F(MemberAccessTest, PicturesRecruitsAndEmailAddressesAreOnlyTheirOwnersToTouch)
{
    // B owns every object in this test; A is the member who tries to touch them.
    const auto [a, b] = matchedPair();
    auto &pictures = server().context().pictures;
    const auto picture = Crypto::newUuid();
    ASSERT_EQ(
        pictures.save(picture, b.id, PictureKind::Gallery, 1, smallJpeg()), PictureStore::SaveResult::Saved);
    const auto recruit = server().context().recruitment.addRecruit(b.id, "Kari", "Nordmann");
    // Sealed under the "email" purpose, which is what decryptUserEmail takes as its userid.
    const auto sealedEmail
        = [](const Member &member) { return server().context().crypto.seal("email", member.email); };
    struct Case
    {
        const char *what;
        std::int64_t session;
        std::string path;
        AppQuery::Values values;
        int status;
    };
    // Row order matters. The refused rows run while the picture and the recruit still exist, and B
    // deletes the picture last, after every 403 row has checked that it is still there.
    const Case cases[] = {
        { "B's picture, deleted by A", a.id, "/php/deleteImage.php", { { "imageid", picture } }, 403 },
        { "B's recruits, marked shown by A", a.id, "/php/setShownRecruitments.php",
            { { "recruitment_ok_ids", std::to_string(recruit) } }, 403 },
        { "B's e-mail address, unsealed for A", a.id, "/php/decryptUserEmail.php",
            { { "userid", sealedEmail(b) } }, 403 },
        { "A's own e-mail address", a.id, "/php/decryptUserEmail.php", { { "userid", sealedEmail(a) } },
            200 },
        { "B's recruits, marked shown by B", b.id, "/php/setShownRecruitments.php",
            { { "recruitment_ok_ids", std::to_string(recruit) } }, 200 },
        { "B's picture, deleted by B", b.id, "/php/deleteImage.php", { { "imageid", picture } }, 200 },
    };
    for (const auto &row : cases) {
        const auto result = getAs(row.session, row.path, row.values);
        ASSERT_TRUE(result) << row.what;
        EXPECT_EQ(result->status, row.status) << row.what << ": " << result->body;
        // After each refusal the picture is still stored, so a 403 also means nothing was deleted.
        if (row.status == 403) {
            EXPECT_TRUE(pictures.find(picture)) << row.what;
        }
    }
    // Besides giving 200, unsealing A's own address returns the plain address itself.
    EXPECT_EQ(body(getAs(a.id, "/php/decryptUserEmail.php", { { "userid", sealedEmail(a) } })), a.email);

    // A conversation opens only between its own two members, under its own match id.
    const auto c = server().addMember("Cato", "gutt");
    // B and C form a second match. A has no part in it, and its id is used below.
    auto &matches = server().context().matches;
    matches.judge(b.id, c.id, MatchStore::Verdict::Like);
    matches.judge(c.id, b.id, MatchStore::Verdict::Like);
    const auto otherMatch = matches.addMatch(b.id, c.id).matchId;
    // A names C as the partner, under B and C's match id. The answer is 404, not 403, because A is
    // signed in but is not in that conversation.
    EXPECT_EQ(getAs(a.id, "/php/getChatMessages.php",
                  { { "fromid", id(a) }, { "toid", id(c) }, { "matchid", std::to_string(otherMatch) } })
                  ->status,
        404);
    // Even with A's real partner B, a match id belonging to another pair still gives 404, so the
    // id has to match the two members.
    EXPECT_EQ(getAs(a.id, "/php/getChatMessages.php",
                  { { "fromid", id(a) }, { "toid", id(b) }, { "matchid", std::to_string(otherMatch) } })
                  ->status,
        404);
}

TEST_F(MemberAccessTest, SignedInOnlyEndpointsNeedASessionAndPublicOnesNone)
{
    const auto [a, b] = matchedPair();
    // These endpoints refuse requests without a session but accept any member's session, not only
    // the session of a member named in the query.
    const std::pair<std::string, AppQuery::Values> signedIn[] = {
        { "/php/getAllUsers.php", {} },
        { "/php/getMatchProfile.php", { { "userid", id(b) } } },
        { "/php/reportUser.php", { { "userid", id(b) } } },
        { "/php/sendPush.php",
            { { "fromuser", "Ada" }, { "touser", id(b) }, { "title", "Hei" }, { "msg", "Hei" },
                { "pushMode", "debug" } } },
    };
    for (const auto &[path, values] : signedIn) {
        EXPECT_EQ(getAs(std::nullopt, path, values)->status, 403) << path;
        // The check is only "not 403", since with a session these endpoints may still answer other
        // statuses for reasons unrelated to access.
        EXPECT_NE(getAs(a.id, path, values)->status, 403) << path;
    }
    // Public endpoints must answer 200 with no session at all.
    for (const char *path :
        { "/php/getSchools.php", "/php/getCurrentHappening.php", "/php/getRecruitmentTexts.php" })
        EXPECT_EQ(getAs(std::nullopt, path)->status, 200) << path;
}

TEST_F(MemberAccessTest, SignInAndSiteTokenSetAnHttpOnlySessionCookieThatSignsTheMemberIn)
{
    const auto member = server().addMember("Eli");
    // Both sign-in paths must issue the same kind of cookie.
    for (const char *path : { "/php/tarvik_login.php", "/php/getToken.php" }) {
        const auto answer = getAs(
            std::nullopt, path, { { "email", member.email }, { "password", TestServer::memberPassword } });
        ASSERT_EQ(answer->status, 200) << path;
        const auto setCookie = answer->get_header_value("Set-Cookie");
        EXPECT_NE(setCookie.find("; HttpOnly"), std::string::npos) << setCookie;
        EXPECT_NE(setCookie.find("; Path=/php/"), std::string::npos) << setCookie;
        // The name=value pair is the part before the first ';'; the attributes follow it.
        const auto cookie = setCookie.substr(0, setCookie.find(';'));
        // rfind with position 0 only matches at the start, so this is a starts-with check on the
        // cookie name.
        EXPECT_EQ(cookie.rfind(std::string(MemberAccess::sessionCookie) + "=", 0), 0u) << setCookie;
        // The request carries only the raw Cookie header and no session helper, so the cookie on
        // its own must sign the member in.
        const auto matches = server()
                                 .client(Site::MatchService)
                                 ->Get(AppQuery::url("/php/getMyMatches.php", { { "userid", id(member) } }),
                                     { { "Cookie", cookie } });
        EXPECT_EQ(matches->status, 200) << path;
    }
    const auto refused
        = getAs(std::nullopt, "/php/tarvik_login.php", { { "email", member.email }, { "password", "feil" } });
    // A wrong password must not set any cookie.
    EXPECT_FALSE(refused->has_header("Set-Cookie"));
    // A made-up cookie signs nobody in.
    const auto forged = server()
                            .client(Site::MatchService)
                            ->Get(AppQuery::url("/php/getMyMatches.php", { { "userid", id(member) } }),
                                { { "Cookie",
                                    std::string(MemberAccess::sessionCookie)
                                        + "=AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA" } });
    // A cookie with the right name but a value the server never issued is refused.
    EXPECT_EQ(forged->status, 403);
}

TEST_F(MemberAccessTest, ASessionEndsAtItsExpiryThoughItWasAskedForBefore)
{
    const auto member = server().addMember("Idun");
    auto &sessions = server().context().sessions;
    // Opened with a lifetime of 1. The expiry is taken as now + 1 in Timestamps::now units.
    const auto cookie = sessions.openMatchSession(member.id, 1);
    const auto expiry = Timestamps::now() + 1;
    // Looked up twice before expiry. The check after the wait shows these reads do not keep the
    // session alive past its expiry.
    ASSERT_EQ(sessions.memberOfMatchSession(cookie), member.id);
    ASSERT_EQ(sessions.memberOfMatchSession(cookie), member.id);
    // Polls every 50 ms until the clock passes expiry, so the wait ends shortly after the session
    // runs out rather than after a fixed sleep.
    while (Timestamps::now() <= expiry)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(sessions.memberOfMatchSession(cookie), std::nullopt);
    // Another member's session is not confused with it.
    const auto other = server().addMember("Jo", "gutt");
    // A long-lived session for another member resolves to that member and not to the expired one.
    EXPECT_EQ(sessions.memberOfMatchSession(sessions.openMatchSession(other.id, 3600)), other.id);
    // One extra character makes an unknown cookie, so there is no prefix matching.
    EXPECT_EQ(sessions.memberOfMatchSession(cookie + "x"), std::nullopt);
}

TEST_F(MemberAccessTest, TheUserListGivesPositionsToAboutAKilometre)
{
    const auto member = server().addMember("Frida");
    // The position is stored with six decimals so the test can see how much precision the list
    // gives back.
    ASSERT_EQ(body(get("/php/updateLocation.php",
                  { { "userid", id(member) }, { "lat", "59.913868" }, { "lon", "10.752245" } })),
        "SUCCESS");
    // Counts this member's entries in the list, which must be exactly one.
    int found = 0;
    const auto users = json(get("/php/getAllUsers.php"))["users"];
    for (const auto &user : users) {
        if (user["userId"] != id(member))
            continue;
        ++found;
        // 59.913868 comes back as 59.91 and 10.752245 as 10.75: two decimals, roughly a kilometre.
        EXPECT_DOUBLE_EQ(user["lat"].get<double>(), 59.91);
        EXPECT_DOUBLE_EQ(user["lon"].get<double>(), 10.75);
    }
    EXPECT_EQ(found, 1);
    const auto profile = json(get("/php/getMatchProfile.php", { { "userid", id(member) } }))["userInfo"][0];
    // The profile is held to the same two decimals, within a tolerance of 1e-4.
    EXPECT_NEAR(profile["lat"].get<double>(), 59.91, 1e-4);
}

} // namespace
} // namespace vk::server::test
