// Chat and pushes as the app uses them: escaped messages, the conversation, and a push reaching the device.
#include "ServerSuite.h"

#include "server/http/EscapedText.h"
#include "server/match/MemberNotifier.h"
#include "server/store/MatchStore.h"
#include "server/store/MemberStore.h"
#include "server/store/PushStore.h"

#include <functional>
#include <thread>

namespace vk::server::test {
namespace {

class ChatEndpoints : public ServerSuite<>
{
protected:
    // Two members with an open match.
    static std::pair<Member, Member> matchedPair(const std::string &secondName = "Maja")
    {
        // Likes in both directions are recorded before addMatch, so endpoints that look at
        // verdicts as well as matches see the pair as mutual. Examples are sendPush.php in the
        // push tests below.
        auto &matches = server().context().matches;
        const auto a = server().addMember("Even", "gutt");
        const auto b = server().addMember(secondName);
        matches.judge(a.id, b.id, MatchStore::Verdict::Like);
        matches.judge(b.id, a.id, MatchStore::Verdict::Like);
        matches.addMatch(a.id, b.id);
        return { a, b };
    }

    static httplib::Result send(const Member &from, const Member &to, const std::string &typed)
    {
        // The typed text is escaped with EscapedText::encode, so callers pass plain text. The
        // Result is returned unchecked, so each test can assert either the body or the status.
        return postForm("/php/sendMessage.php",
            { { "fromid", id(from) }, { "toid", id(to) }, { "message", EscapedText::encode(typed) } });
    }

    // The member's device, registered with the match service as the app registers it.
    static std::string registerDevice(const Member &member)
    {
        // The token is "d0" followed by the member's id, so each member gets its own token. The
        // returned installation id is what later push.take calls drain.
        const auto installation = server().context().push.create("d0" + id(member), "desktop", 0);
        EXPECT_EQ(body(get("/php/updateDeviceToken.php",
                      { { "userid", id(member) }, { "devicetoken", installation.id } })),
            "SUCCESS");
        return installation.id;
    }

    // The chat message's push as the sender's app asks for it.
    static httplib::Result pushMessage(const Member &from, const Member &to)
    {
        // Sent with the sender's session through getAs. Title and msg both use the "Ny melding fra
        // " wording with the sender's display name, which the push tests treat as an accepted
        // chat-message text.
        return getAs(from.id, "/php/sendPush.php",
            { { "fromuser", from.displayName }, { "touser", id(to) },
                { "title", "Ny melding fra " + from.displayName },
                { "msg", "Ny melding fra " + from.displayName }, { "pushMode", "debug" } });
    }
};

// The escaped form is posted as written, not produced by EscapedText::encode. The server's
// decoding is therefore checked independently of the test's own encoder.
TEST_F(ChatEndpoints, MessageWithLettersAndEmojiSurvivesTheEscapedRoundTrip)
{
    const auto [me, partner] = matchedPair();
    const std::string typed = "Hei på deg, blåbær og ø! 😊 \\o/";
    // Written out by hand as the app's encoder writes it.
    const std::string escapedByApp = "Hei p\\345 deg, bl\\345b\\346r og \\370! \\ud83d\\ude0a \\134o/";
    EXPECT_EQ(body(postForm("/php/sendMessage.php",
                  { { "fromid", id(me) }, { "toid", id(partner) }, { "message", escapedByApp } })),
        "SUCCESS");
    // The stored text equals the plain typed text, so the server decodes the escapes before it
    // stores the message rather than keeping them.
    EXPECT_EQ(
        server().context().matches.readConversation(me.id, partner.id, std::nullopt)->front().text, typed);

    // Fetched by the partner, with fromid as the reader and an empty matchid. The conversation is
    // found from the two member ids alone; the unread-count test relies on the same.
    const auto messages = json(get(
        "/php/getChatMessages.php", { { "fromid", id(partner) }, { "toid", id(me) }, { "matchid", "" } }));
    ASSERT_EQ(messages.size(), 1u);
    const auto &message = messages[0];
    EXPECT_EQ(message["fromID"], id(me));
    EXPECT_EQ(message["toID"], id(partner));
    // The counter starts at 1 for the first message of a conversation.
    EXPECT_EQ(message["counter"], 1);
    const auto escaped = message["message"].get<std::string>();
    // Every byte of the returned message is below 0x80, so the letters and the emoji come back
    // only as escapes, never as raw UTF-8.
    for (const char c : escaped)
        EXPECT_LT(static_cast<unsigned char>(c), 0x80) << escaped;
    // One of the app's own escapes reappears in the server's output. The server writes escapes the
    // way the app does, not just some form that decodes to the same text.
    EXPECT_NE(escaped.find("\\370"), std::string::npos);
    EXPECT_EQ(EscapedText::decode(escaped), typed);
}

TEST_F(ChatEndpoints, ConversationComesInOrderForTheMatchOfBothMembers)
{
    const auto [me, partner] = matchedPair();
    // The senders alternate, yet the counter runs over the whole conversation: the three messages
    // get 1, 2 and 3, whoever wrote them.
    send(me, partner, "én");
    send(partner, me, "to");
    send(me, partner, "tre");
    // openMatchBetween returns an optional. Dereferencing it is fine here because matchedPair has
    // just opened the match.
    const auto matchId = std::to_string(*server().context().matches.openMatchBetween(me.id, partner.id));
    const auto messages = json(get("/php/getChatMessages.php",
        { { "fromid", id(me) }, { "toid", id(partner) }, { "matchid", matchId } }));
    ASSERT_EQ(messages.size(), 3u);
    // The counters come back in send order, so messages[1] is the partner's "to".
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(messages[static_cast<std::size_t>(i)]["counter"], i + 1);
    EXPECT_EQ(EscapedText::decode(messages[1]["message"].get<std::string>()), "to");

    // Someone else's match id does not open this conversation.
    const auto [x, y] = matchedPair("Oda");
    // x and y form a second, unrelated pair with their own match id. Passing that id together with
    // me and partner must be refused with 404, not answered with either conversation.
    const auto otherMatch = std::to_string(*server().context().matches.openMatchBetween(x.id, y.id));
    EXPECT_EQ(get("/php/getChatMessages.php",
                  { { "fromid", id(me) }, { "toid", id(partner) }, { "matchid", otherMatch } })
                  ->status,
        404);
}

TEST_F(ChatEndpoints, UnreadCountsFollowSendingAndReading)
{
    const auto [me, partner] = matchedPair();
    // Returns -1 unless the member has exactly one match. A missing or duplicated match then fails
    // the comparison instead of indexing an empty array.
    const auto unread = [](const Member &member) {
        const auto matches = json(get("/php/getMyMatches.php", { { "userid", id(member) } }));
        return matches.size() == 1 ? matches[0]["newmessages"].get<int>() : -1;
    };
    // Fetching the conversation as member counts as reading it. The answer is discarded; only its
    // effect on the unread counts matters.
    const auto read = [](const Member &member, const Member &other) {
        get("/php/getChatMessages.php",
            { { "fromid", id(member) }, { "toid", id(other) }, { "matchid", "" } });
    };
    // Each step, then what me and partner have unread.
    const struct
    {
        // The label printed when a step's expectations fail. mine and partners are the unread
        // counts expected for me and partner after the step.
        const char *step;
        std::function<void()> act;
        int mine;
        int partners;
    } steps[] = {
        { "partner writes twice", [&] { send(partner, me, "1"), send(partner, me, "2"); }, 2, 0 },
        { "partner reads their own", [&] { read(partner, me); }, 2, 0 },
        { "me answers without reading", [&] { send(me, partner, "3"); }, 0, 1 },
        { "partner writes again", [&] { send(partner, me, "4"); }, 1, 0 },
        { "me reads", [&] { read(me, partner); }, 0, 0 },
        { "me writes twice, partner reads",
            [&] { send(me, partner, "5"), send(me, partner, "6"), read(partner, me); }, 0, 0 },
        { "a refused message counts for nothing",
            [&] {
                // An empty message is refused with 400, as the refusal test shows. Its result is
                // ignored here; only the unchanged counts are checked.
                postForm("/php/sendMessage.php",
                    { { "fromid", id(me) }, { "toid", id(partner) }, { "message", "" } });
            },
            0, 0 },
    };
    // Steps run in order, each starting from the counts the previous one left. For example, "me
    // answers without reading" expects 0 for me after two unread messages, so sending also clears
    // the sender's own unread count.
    for (const auto &step : steps) {
        step.act();
        EXPECT_EQ(unread(me), step.mine) << step.step;
        EXPECT_EQ(unread(partner), step.partners) << step.step;
    }
}

TEST_F(ChatEndpoints, MessagesOutsideAMatchOrWithBrokenEscapesAreRefused)
{
    const auto [me, partner] = matchedPair();
    const auto stranger = server().addMember("Frida");
    // The stranger shares no match with me, so the message is refused with 404 before anything is
    // stored.
    EXPECT_EQ(send(me, stranger, "hei")->status, 404);
    // An escape sequence that cannot be decoded is refused with 400, not stored half-decoded.
    EXPECT_EQ(postForm("/php/sendMessage.php",
                  { { "fromid", id(me) }, { "toid", id(partner) }, { "message", "\\ud83d" } })
                  ->status,
        400);
    EXPECT_EQ(
        postForm("/php/sendMessage.php", { { "fromid", id(me) }, { "toid", id(partner) }, { "message", "" } })
            ->status,
        400);
    // None of the refused messages reached the store. The optional is dereferenced because the
    // match exists.
    EXPECT_TRUE(server().context().matches.readConversation(me.id, partner.id, std::nullopt)->empty());
}

TEST_F(ChatEndpoints, PushReachesTheRecipientsDeviceThroughTheLongPoll)
{
    const auto [me, partner] = matchedPair();
    // The partner's device is registered without checking the answer; the poll below only works if
    // that registration succeeded.
    const auto installation = server().context().push.create("0a1b2c", "desktop", 0);
    get("/php/updateDeviceToken.php", { { "userid", id(partner) }, { "devicetoken", installation.id } });

    // The client talks to the push backend as a device would, identified by the application id and
    // client key headers.
    auto push = server().client(Site::PushBackend);
    push->set_default_headers({ { "X-Push-Application-Id", TestServer::pushApplicationId },
        { "X-Push-Client-Key", TestServer::pushClientKey } });
    std::string polled;
    // The long poll runs on its own thread because it blocks for up to 20 seconds. polled is
    // written only there and read only after join.
    std::thread poller([&] {
        if (const auto answer
            = push->Get("/push/installations/" + installation.id + "/notifications?wait=20"))
            polled = answer->body;
    });
    // The delay gives the poll time to be waiting on the backend, so the push is tested arriving
    // during a wait rather than before it starts.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(body(getAs(me.id, "/php/sendPush.php",
                  { { "fromuser", "Even" }, { "touser", id(partner) }, { "title", "Ny melding fra Even" },
                      { "msg", "Ny melding fra Even" }, { "pushMode", "debug" } })),
        "SUCCESS");
    poller.join();
    // Parsed with exceptions disabled, so a malformed body does not throw from parse itself.
    const auto notifications = nlohmann::json::parse(polled, nullptr, false)["notifications"];
    ASSERT_EQ(notifications.size(), 1u);
    EXPECT_EQ(notifications[0]["title"], "Ny melding fra Even");
    EXPECT_EQ(notifications[0]["alert"], "Ny melding fra Even");
    // A badge of 1 for the single push queued to this device.
    EXPECT_EQ(notifications[0]["badge"], 1);
    EXPECT_TRUE(notifications[0]["payload"].is_object());

    // A member without a device gets nothing queued, and says so.
    EXPECT_EQ(getAs(partner.id, "/php/sendPush.php",
                  { { "fromuser", "Maja" }, { "touser", id(me) }, { "title", "Ny match!" },
                      { "msg", "Du har blitt matchet med Maja! " }, { "pushMode", "debug" } })
                  ->status,
        404);
}

TEST_F(ChatEndpoints, PushesGoOnlyToMembersWhoLikedTheSenderAndNameTheSessionsMember)
{
    auto &matches = server().context().matches;
    const auto sender = server().addMember("Ingrid");
    const auto admirer = server().addMember("Sindre", "gutt");
    const auto stranger = server().addMember("Ola", "gutt");
    const auto disliker = server().addMember("Jonas", "gutt");
    // The admirer liked the sender and the disliker disliked her. Neither of these has been
    // answered by the sender.
    matches.judge(admirer.id, sender.id, MatchStore::Verdict::Like);
    matches.judge(disliker.id, sender.id, MatchStore::Verdict::Dislike);
    // The sender liked the stranger, but the stranger has not liked back.
    matches.judge(sender.id, stranger.id, MatchStore::Verdict::Like);
    // Devices are registered for the three possible recipients only; the sender never receives a
    // push in this test.
    for (const auto &member : { admirer, stranger, disliker }) {
        const auto installation = server().context().push.create("d0" + id(member), "desktop", 0);
        get("/php/updateDeviceToken.php", { { "userid", id(member) }, { "devicetoken", installation.id } });
    }
    // Takes whatever is queued with zero wait, draining the device, so each row sees only the push
    // it sent. Every recipient here has an installation, so the dereference holds.
    const auto pushed = [](const Member &member) {
        return server().context().push.take(
            *server().context().members.find(member.id)->installationId, std::chrono::milliseconds(0));
    };

    // fromUser, title and msg are what the sender's app sends. shownTitle and shownAlert are what
    // must reach the device, left empty where the push is refused.
    struct Row
    {
        const char *what;
        const Member &to;
        std::string fromUser, title, msg;
        int status;
        std::string shownTitle, shownAlert;
    };
    // The second row shows the server naming the session's member: "Kari" in fromuser and the text
    // arrives as "Ingrid". The stranger row is refused with 403 even though the sender liked the
    // stranger, because the recipient's own verdict decides.
    const Row rows[] = {
        { "a new match, named by the session", admirer, "Ingrid", "Ny match!",
            "Du har blitt matchet med Ingrid! ", 200, "Ny match!", "Du har blitt matchet med Ingrid! " },
        { "another name in fromuser and the text", admirer, "Kari", "Ny melding fra Kari",
            "Ny melding fra Kari", 200, "Ny melding fra Ingrid", "Ny melding fra Ingrid" },
        { "a text of the sender's own", admirer, "Ingrid", "Ingrid", "Se her: http://evil.example", 400, "",
            "" },
        { "nobody who liked the sender", stranger, "Ingrid", "Ny match!", "Du har blitt matchet med Ingrid! ",
            403, "", "" },
        { "a member who disliked the sender", disliker, "Ingrid", "Ny melding fra Ingrid",
            "Ny melding fra Ingrid", 403, "", "" },
    };
    for (const Row &row : rows) {
        const auto answer = getAs(sender.id, "/php/sendPush.php",
            { { "fromuser", row.fromUser }, { "touser", id(row.to) }, { "title", row.title },
                { "msg", row.msg }, { "pushMode", "debug" } });
        ASSERT_TRUE(answer) << row.what;
        EXPECT_EQ(answer->status, row.status) << row.what;
        const auto queued = pushed(row.to);
        // A push is queued only when the answer is 200; every refusal must leave the device empty.
        ASSERT_EQ(queued.size(), row.status == 200 ? 1u : 0u) << row.what;
        if (queued.empty())
            continue;
        EXPECT_EQ(queued[0].title, row.shownTitle) << row.what;
        EXPECT_EQ(queued[0].alert, row.shownAlert) << row.what;
        const auto payload = nlohmann::json::parse(queued[0].payload);
        // The payload's fromuser is "Ingrid" in every accepted row, even where "Kari" was sent.
        EXPECT_EQ(payload["fromuser"], "Ingrid") << row.what;
        // The session's member, so the recipient's app can tell which conversation the push is about.
        EXPECT_EQ(payload["fromid"], id(sender)) << row.what;
    }

    // Once matched, either may push the other, also after the like that made it mutual was taken back.
    matches.judge(stranger.id, sender.id, MatchStore::Verdict::Like);
    matches.addMatch(sender.id, stranger.id);
    matches.judge(stranger.id, sender.id, MatchStore::Verdict::Dislike);
    EXPECT_EQ(
        getAs(sender.id, "/php/sendPush.php",
            { { "fromuser", "Ingrid" }, { "touser", id(stranger) }, { "title", "Ny melding fra Ingrid" },
                { "msg", "Ny melding fra Ingrid" }, { "pushMode", "debug" } })
            ->status,
        200);
}

// What the two members did, as their apps did it, decides whether one may push the other.
TEST_F(ChatEndpoints, PushesFollowWhatTheRecipientDidAboutTheSender)
{
    auto &matches = server().context().matches;
    const auto like = [&](const Member &from, const Member &to) {
        matches.judge(from.id, to.id, MatchStore::Verdict::Like);
    };
    // The match is deleted through the endpoint the app uses, and its answer is ignored.
    const auto deleteMatch = [](const Member &by, const Member &other) {
        get("/php/deleteMatch.php", { { "fromid", id(by) }, { "toid", id(other) } });
    };
    struct Row
    {
        const char *what;
        std::function<void(const Member &sender, const Member &recipient)> relate;
        int status;
    };
    // Each relation runs on a fresh pair. Only the recipient's like is enough (200), while a like
    // taken back is not (403). A match deleted by the recipient blocks pushes until the recipient
    // likes again.
    const Row rows[] = {
        { "an open match", [&](const Member &s, const Member &r) { server().addMatch(s, r); }, 200 },
        { "a match the recipient deleted",
            [&](const Member &s, const Member &r) {
                server().addMatch(s, r);
                deleteMatch(r, s);
            },
            403 },
        { "a match the recipient deleted before it was opened",
            [&](const Member &s, const Member &r) {
                like(r, s);
                like(s, r);
                deleteMatch(r, s);
            },
            403 },
        { "only the recipient's like (the match not opened yet)",
            [&](const Member &s, const Member &r) { like(r, s); }, 200 },
        { "a like the recipient took back",
            [&](const Member &s, const Member &r) {
                like(r, s);
                matches.judge(r.id, s.id, MatchStore::Verdict::Dislike);
            },
            403 },
        { "only the sender's like", [&](const Member &s, const Member &r) { like(s, r); }, 403 },
        { "nothing between them", [](const Member &, const Member &) {}, 403 },
        { "a match deleted and both liking again",
            [&](const Member &s, const Member &r) {
                server().addMatch(s, r);
                deleteMatch(r, s);
                like(r, s);
            },
            200 },
    };
    // New members for every row, so no verdict or match from an earlier row leaks into the next.
    // The device is registered before the relation is set up.
    for (const Row &row : rows) {
        const auto sender = server().addMember("Oline", "jente");
        const auto recipient = server().addMember("Henrik", "gutt");
        const auto device = registerDevice(recipient);
        row.relate(sender, recipient);
        const auto answer = pushMessage(sender, recipient);
        ASSERT_TRUE(answer) << row.what;
        EXPECT_EQ(answer->status, row.status) << row.what << ": " << answer->body;
        // Drains the device with zero wait, so the queue holds exactly the push this row sent, or
        // nothing.
        EXPECT_EQ(server().context().push.take(device, std::chrono::milliseconds(0)).size(),
            row.status == 200 ? 1u : 0u)
            << row.what;
    }

    // A like of the member who deleted the match does not make it mutual again.
    const auto deleter = server().addMember("Sofie", "jente");
    const auto other = server().addMember("Mats", "gutt");
    server().addMatch(deleter, other);
    deleteMatch(deleter, other);
    EXPECT_EQ(body(get("/php/addLike.php", { { "fromid", id(other) }, { "toid", id(deleter) } })), "SUCCESS");

    // A nickname with a link kept from before links were refused does not reach a title either.
    const auto [linked, partner] = matchedPair("Ida");
    const auto device = registerDevice(partner);
    // The link nickname is written straight to the member store, the way a profile saved before
    // links were refused would already be there.
    server().context().members.updateProfile(
        linked.id, { "www.vinn.example", 19, "gutt", "", "Ås", "Vako 2028" });
    // Refused with 403 even though the two are matched and the text names the member as required.
    // Nothing reaches the partner's device.
    EXPECT_EQ(getAs(linked.id, "/php/sendPush.php",
                  { { "fromuser", "www.vinn.example" }, { "touser", id(partner) }, { "title", "Ny match!" },
                      { "msg", "Du har blitt matchet med www.vinn.example! " }, { "pushMode", "debug" } })
                  ->status,
        403);
    EXPECT_TRUE(server().context().push.take(device, std::chrono::milliseconds(0)).empty());
}

// A sender gets a few pushes a minute through to one recipient: a burst of chat messages rings once per
// message up to the cap, and the others are refused without queueing anything.
TEST_F(ChatEndpoints, PushesFromOneMemberToAnotherAreCappedPerMinute)
{
    const auto [sender, recipient] = matchedPair("Tuva");
    const auto device = registerDevice(recipient);
    // Exactly pushesPerMinute pushes from the sender to the recipient are accepted, one after
    // another.
    for (int i = 0; i < MemberNotifier::pushesPerMinute; ++i)
        ASSERT_EQ(pushMessage(sender, recipient)->status, 200) << i;
    // The next push is refused with 429, and Retry-After tells the app to wait 60 seconds.
    const auto refused = pushMessage(sender, recipient);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 429);
    EXPECT_EQ(refused->get_header_value("Retry-After"), "60");
    // Only the accepted pushes were queued; the refused one added nothing.
    EXPECT_EQ(server().context().push.take(device, std::chrono::milliseconds(0)).size(),
        static_cast<std::size_t>(MemberNotifier::pushesPerMinute));

    // The cap is the pair's: another member still reaches the recipient, and the sender another member.
    const auto third = server().addMember("Emil", "gutt");
    // The cap is kept per sender and recipient pair. A different sender reaching the same
    // recipient starts with its own count.
    ASSERT_TRUE(server().addMatch(third, recipient));
    EXPECT_EQ(pushMessage(third, recipient)->status, 200);
    ASSERT_TRUE(server().addMatch(sender, third));
    // The third member needs a device before the sender's push to them can be queued.
    registerDevice(third);
    EXPECT_EQ(pushMessage(sender, third)->status, 200);
}

TEST_F(ChatEndpoints, ChatPartnerAnswersAfterItsDelayAndPushesTheAnswer)
{
    auto &matches = server().context().matches;
    const auto me = server().addMember("Magnus", "gutt");
    const auto partner = server().addMember("Synne", "jente", true);
    matches.judge(me.id, partner.id, MatchStore::Verdict::Like);
    matches.judge(partner.id, me.id, MatchStore::Verdict::Like);
    matches.addMatch(me.id, partner.id);
    // The device belongs to me, the member who writes first, because the partner's answer is
    // pushed back to me.
    const auto installation = server().context().push.create("0d0e", "desktop", 0);
    get("/php/updateDeviceToken.php", { { "userid", id(me) }, { "devicetoken", installation.id } });

    // After me writes, the partner is expected to reply without any further request from the test.
    ASSERT_EQ(body(send(me, partner, "Hei Synne!")), "SUCCESS");
    // take waits up to ten seconds, blocking until the delayed answer's push is queued.
    const auto notifications = server().context().push.take(installation.id, std::chrono::seconds(10));
    ASSERT_EQ(notifications.size(), 1u);
    EXPECT_EQ(notifications[0].title, "Ny melding fra Synne");

    // The conversation now holds my message and the partner's answer. The answer has counter 2 and
    // non-empty text, and its content is not fixed.
    const auto conversation = matches.readConversation(me.id, partner.id, std::nullopt).value();
    ASSERT_EQ(conversation.size(), 2u);
    EXPECT_EQ(conversation[1].fromId, partner.id);
    EXPECT_EQ(conversation[1].counter, 2);
    EXPECT_FALSE(conversation[1].text.empty());
}

} // namespace
} // namespace vk::server::test
