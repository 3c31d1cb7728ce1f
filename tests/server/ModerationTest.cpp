// The operator's moderation of reported members: the reports list, suspending a member and lifting it, run as
// commands on the store of a running server.
#include "OperatorCommand.h"
#include "ServerSuite.h"

#include "server/store/PushStore.h"

#include <chrono>
#include <thread>

namespace vk::server::test {
namespace {

// Fixture for the moderation tests: static helpers act as a given member against the shared
// server, or run operator commands on its store.
class Moderation : public ServerSuite<>
{
protected:
    // The words hold only the command and its arguments; OperatorCommand::run puts the program
    // name first and adds the server's data directory and database flags.
    static OperatorCommand command(std::vector<std::string> words)
    {
        return OperatorCommand::run(server(), std::move(words));
    }

    // Fetches the viewer's user list and looks for an entry whose userId equals the member's id,
    // so a hidden member gives false even if the request succeeds.
    static bool listed(std::int64_t viewer, const Member &member)
    {
        const auto users = json(getAs(viewer, "/php/getAllUsers.php"))["users"];
        return std::any_of(
            users.begin(), users.end(), [&](const auto &user) { return user["userId"] == id(member); });
    }

    // Whether the viewer's candidate search, page by page, finds the member (of either sex, anywhere).
    static bool isCandidate(std::int64_t viewer, const Member &member)
    {
        // Each query searches one sex, so both values are tried and the member is found whichever
        // sex was given at creation.
        for (const char *sex : { "jente", "gutt" }) {
            std::string cursor;
            // The cursor starts empty, so the first query carries none; each page's "next" becomes
            // the cursor of the following query, and the loop ends once a page gives no next.
            do {
                // The query has a fixed position, a distance of 200, the catch-all class and
                // school values and at most 100 results per page, so the member must fall inside
                // these filters to count as a candidate.
                AppQuery::Values query { { "userid", std::to_string(viewer) }, { "lat", "59.91" },
                    { "lon", "10.75" }, { "sex", sex }, { "distance", "200" }, { "kull", "Alle" },
                    { "school", "Alle skoler" }, { "limit", "100" } };
                if (!cursor.empty())
                    query.emplace_back("cursor", cursor);
                const auto page = json(getAs(viewer, "/php/getCandidates.php", query));
                for (const auto &candidate : page["candidates"]) {
                    if (candidate["userId"] == id(member))
                        return true;
                }
                // A "next" that is missing, null or not a string counts as the end, just as an
                // empty one does.
                cursor = page["next"].is_string() ? page["next"].get<std::string>() : std::string {};
            } while (!cursor.empty());
        }
        return false;
    }

    // Whether the member's session opened before still signs the member in, waited for a while (a server
    // looks for sessions ended by others about once a second).
    static bool sessionEndsSoon(const Member &member)
    {
        // With a 10 second deadline and 100 ms between tries this makes up to about 100 requests
        // before giving up.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            // Only a 403 counts as the session ended; 200 or any other status means keep waiting.
            if (getAs(member.id, "/php/getMyMatches.php", { { "userid", id(member) } })->status == 403)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

    // Returns the raw body of the sign-in answer; callers compare it as text or by length, and the
    // default password is the one members are created with.
    static std::string signIn(const Member &member, const std::string &password = TestServer::memberPassword)
    {
        return body(get("/php/tarvik_login.php", { { "email", member.email }, { "password", password } }));
    }
};

// The member "several" gets one report from each of two reporters, while "once" gets two reports
// from the same reporter, so both have two reports but different counts of distinct reporters.
TEST_F(Moderation, ReportsAreListedByMemberWithSeveralRecentReportersFirst)
{
    const auto once = server().addMember("Rapportert Én");
    const auto several = server().addMember("Rapportert Flere");
    const auto first = server().addMember("Melder En");
    const auto second = server().addMember("Melder To");
    for (const auto &[reporter, reported] : { std::pair { first, several }, std::pair { second, several },
             std::pair { first, once }, std::pair { first, once } }) {
        // Every report must be accepted, including the second identical one from the same
        // reporter, which the listing then counts as a report but not as a new reporter.
        ASSERT_EQ(body(getAs(reporter.id, "/php/reportUser.php", { { "userid", id(reported) } })), "SUCCESS");
    }

    const auto run = command({ "reports" });
    ASSERT_EQ(run.status, 0) << run.err;
    // One line per member: id, reports, distinct reporters within a day, time, status, name.
    const auto lineOf = [&](const Member &member) {
        std::istringstream lines(run.out);
        std::string line;
        while (std::getline(lines, line)) {
            if (line.find(member.displayName) != std::string::npos)
                return line;
        }
        return std::string {};
    };
    // The member with more distinct reporters must be listed before the one reported twice by the
    // same person.
    EXPECT_LT(run.out.find(several.displayName), run.out.find(once.displayName)) << run.out;
    // Id, then 2 reports and 2 distinct reporters, then the time, and status active because no one
    // has been suspended.
    EXPECT_TRUE(std::regex_match(lineOf(several), std::regex(" *[0-9]+ +2 +2 .* active .*"))) << run.out;
    // Two reports but only 1 distinct reporter, since the same member sent both.
    EXPECT_TRUE(std::regex_match(lineOf(once), std::regex(" *[0-9]+ +2 +1 .* active .*"))) << run.out;
    // A member who only reported others gets no line of their own.
    EXPECT_EQ(lineOf(first), "");
}

TEST_F(Moderation, SuspendedMemberIsHiddenSignedOutAndRefusedUntilLifted)
{
    const auto kari = server().addMember("Kari Suspendert");
    const auto per = server().addMember("Per Ser", "gutt");
    // The match makes Kari show in Per's user list, which is the baseline the suspension must
    // change.
    ASSERT_TRUE(server().addMatch(per, kari));
    ASSERT_TRUE(listed(per.id, kari));
    // A member who has not judged Kari finds her in the candidate search.
    const auto ola = server().addMember("Ola Leter", "gutt");
    ASSERT_TRUE(isCandidate(ola.id, kari));
    // Baseline before the suspension: Kari's own session works, the answer to a wrong password is
    // saved for comparison, and a real sign-in answer is at least 100 bytes long.
    ASSERT_EQ(getAs(kari.id, "/php/getMyMatches.php", { { "userid", id(kari) } })->status, 200);
    const auto wrongPasswordAnswer = signIn(kari, "feil passord");
    ASSERT_GE(signIn(kari).size(), 100u);

    // Suspends by email; the later commands name Kari by id, so both forms of target are used.
    const auto suspend = command({ "suspend", kari.email });
    ASSERT_EQ(suspend.status, 0) << suspend.err;
    EXPECT_FALSE(listed(per.id, kari));
    EXPECT_FALSE(isCandidate(ola.id, kari));
    // The match profile answers as if Kari did not exist, not with a separate refusal.
    EXPECT_EQ(getAs(per.id, "/php/getMatchProfile.php", { { "userid", id(kari) } })->status, 404);
    EXPECT_EQ(body(getAs(per.id, "/php/getMyMatches.php", { { "userid", id(per) } })).find(kari.displayName),
        std::string::npos);
    // The session opened earlier must stop working within the ten seconds sessionEndsSoon waits.
    EXPECT_TRUE(sessionEndsSoon(kari));
    // Refused as a wrong password is, on the match service and on the member site.
    EXPECT_EQ(signIn(kari), wrongPasswordAnswer);
    // A token answer shorter than 100 bytes is taken to carry no token.
    EXPECT_LT(body(get("/php/getToken.php",
                       { { "email", kari.email }, { "password", TestServer::memberPassword } }))
                  .size(),
        100u);
    const auto form = postSignInForm({ { "email", kari.email }, { "password", TestServer::memberPassword } });
    ASSERT_TRUE(form);
    EXPECT_EQ(form->status, 403);

    // Suspending an already suspended member still exits with 0 and says so in its output.
    const auto again = command({ "suspend", id(kari) });
    EXPECT_EQ(again.status, 0);
    EXPECT_NE(again.out.find("already"), std::string::npos) << again.out;

    // Lifting the suspension must bring back everything checked above: the list entry, the
    // candidate search, the profile, the match and the sign-in.
    const auto lift = command({ "unsuspend", id(kari) });
    ASSERT_EQ(lift.status, 0) << lift.err;
    EXPECT_TRUE(listed(per.id, kari));
    EXPECT_TRUE(isCandidate(ola.id, kari));
    EXPECT_EQ(getAs(per.id, "/php/getMatchProfile.php", { { "userid", id(kari) } })->status, 200);
    EXPECT_NE(body(getAs(per.id, "/php/getMyMatches.php", { { "userid", id(per) } })).find(kari.displayName),
        std::string::npos);
    EXPECT_GE(signIn(kari).size(), 100u);
}

// What the member holds from before the suspension stops working with it: the member site's sealed id and
// the device's push poll; and nothing is queued for the member meanwhile.
TEST_F(Moderation, ASuspensionReachesTheSealedIdAndThePushDevice)
{
    const auto kari = server().addMember("Kari Enhet");
    const auto per = server().addMember("Per Skriver", "gutt");
    ASSERT_TRUE(server().addMatch(per, kari));
    // The installation is made directly in the push store, and its id serves as both the device
    // token given to the match service and the path the poll reads.
    const auto device = server().context().push.create("0a0b0c", "desktop", 0).id;
    // Links the installation to Kari, so a push sent to Kari is queued on it.
    ASSERT_EQ(body(get("/php/updateDeviceToken.php", { { "userid", id(kari) }, { "devicetoken", device } })),
        "SUCCESS");
    // The sealed id is taken before the suspension; evalLogin presents this same value every time.
    const auto sealedId = body(get("/php/encryptUserId.php", { { "userid", id(kari) } }));
    // Posts the sealed id to the member site with the app's basic credentials and returns the
    // "message" field of the answer.
    const auto evalLogin = [&] {
        auto site = server().client(Site::MemberSiteLive);
        site->set_basic_auth(TestServer::appUser, TestServer::appPassword);
        return json(site->Post("/appapi/eval_login/", AppQuery::form({ { "token", sealedId } }),
            "application/x-www-form-urlencoded"))["message"];
    };
    // With wait=0 and no "after", the poll answers at once and removes what it delivers from the
    // queue.
    const auto poll = [&] {
        auto push = server().client(Site::PushBackend);
        push->set_default_headers({ { "X-Push-Application-Id", TestServer::pushApplicationId },
            { "X-Push-Client-Key", TestServer::pushClientKey } });
        return push->Get("/push/installations/" + device + "/notifications?wait=0");
    };
    const auto pushFromPer = [&] {
        return getAs(per.id, "/php/sendPush.php",
            { { "fromuser", per.displayName }, { "touser", id(kari) },
                { "title", "Ny melding fra " + per.displayName },
                { "msg", "Ny melding fra " + per.displayName }, { "pushMode", "debug" } });
    };
    ASSERT_EQ(evalLogin(), "SUCCESS");
    ASSERT_EQ(pushFromPer()->status, 200);
    // This poll empties the queue, so an empty queue after the suspension is lifted shows that
    // nothing was added during it.
    ASSERT_EQ(json(poll())["notifications"].size(), 1u);

    ASSERT_EQ(command({ "suspend", id(kari) }).status, 0);
    EXPECT_EQ(evalLogin(), "INVALID_TOKEN");
    const auto refusedPoll = poll();
    ASSERT_TRUE(refusedPoll);
    // Not 404, which would have the client register the installation again at once.
    EXPECT_EQ(refusedPoll->status, 403);
    // A push to the suspended member answers 404.
    EXPECT_EQ(pushFromPer()->status, 404);

    ASSERT_EQ(command({ "unsuspend", id(kari) }).status, 0);
    EXPECT_EQ(evalLogin(), "SUCCESS");
    // The push refused above must not have been queued to be delivered later.
    const auto afterwards = poll();
    ASSERT_EQ(afterwards->status, 200);
    EXPECT_TRUE(json(afterwards)["notifications"].empty()) << "nothing was queued while suspended";
}

// Status 1 for targets that name no member (an unknown id, an unknown email, a negative id) and 2
// for malformed command lines (a missing argument, an extra argument, an unknown flag).
TEST_F(Moderation, CommandsRefuseWhatTheyCannotDo)
{
    const struct
    {
        std::vector<std::string> words;
        int status;
    } cases[] = {
        { { "suspend", "999999" }, 1 },
        { { "suspend", "ingen@test.vakonett" }, 1 },
        { { "unsuspend", "-1" }, 1 },
        { { "suspend" }, 2 },
        { { "reports", "12" }, 2 },
        { { "suspend", "1", "--unknown", "x" }, 2 },
    };
    // The failure message shows the command word and the word count, because several rows begin
    // with the same word.
    for (const auto &row : cases)
        EXPECT_EQ(command(row.words).status, row.status) << row.words.front() << " " << row.words.size();
}

} // namespace
} // namespace vk::server::test
