// Hostile and malformed input: SQL metacharacters come back verbatim, malformed requests change nothing.
#include "ServerSuite.h"

#include "server/common/Encoding.h"
#include "server/http/EscapedText.h"
#include "server/http/LogText.h"
#include "server/http/RequestParams.h"
#include "server/store/MatchStore.h"
#include "server/store/MemberStore.h"
#include "server/store/PushStore.h"
#include "server/store/RecruitmentStore.h"

#include <functional>

namespace vk::server::test {
namespace {

class BadInput : public ServerSuite<>, public ::testing::WithParamInterface<std::string>
{
};

TEST_P(BadInput, SqlMetacharactersInTextParametersAreStoredAndReturnedVerbatim)
{
    const std::string &text = GetParam();
    const auto member = server().addMember("Vilde");
    ASSERT_EQ(
        body(get("/php/updateProfile.php",
            { { "userid", id(member) }, { "displayname", text }, { "age", "18" }, { "sex", text },
                { "infotext", text }, { "school", text }, { "vakokull", text }, { "hasprofile", "YES" } })),
        "SUCCESS");
    const auto info = json(get("/php/getMatchProfile.php", { { "userid", id(member) } }))["userInfo"][0];
    EXPECT_EQ(info["displayName"], text);
    EXPECT_EQ(info["infoText"], text);
    const auto record = json(get(
        "/php/tarvik_login.php", { { "email", member.email }, { "password", TestServer::memberPassword } }));
    EXPECT_EQ(record["sex"], text);
    EXPECT_EQ(record["vakokull"], text);
    EXPECT_EQ(RequestParams::fromQuery("?s=" + record["school"].get<std::string>())->value("s"), text);

    // Chat, pushes and invitations keep the text as well.
    const auto partner = server().addMember("Tuva");
    auto &matches = server().context().matches;
    matches.judge(member.id, partner.id, MatchStore::Verdict::Like);
    matches.judge(partner.id, member.id, MatchStore::Verdict::Like);
    matches.addMatch(member.id, partner.id);
    postForm("/php/sendMessage.php",
        { { "fromid", id(member) }, { "toid", id(partner) }, { "message", EscapedText::encode(text) } });
    const auto messages = json(get("/php/getChatMessages.php",
        { { "fromid", id(partner) }, { "toid", id(member) }, { "matchid", "" } }));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(EscapedText::decode(messages[0]["message"].get<std::string>()), text);

    const auto installation = server().context().push.create("abc123", "desktop", 0);
    get("/php/updateDeviceToken.php", { { "userid", id(partner) }, { "devicetoken", installation.id } });
    getAs(member.id, "/php/sendPush.php",
        { { "fromuser", text }, { "touser", id(partner) }, { "title", "Ny melding fra " + text },
            { "msg", "Ny melding fra " + text }, { "pushMode", "debug" } });
    const auto pushed = server().context().push.take(installation.id, std::chrono::milliseconds(0));
    ASSERT_EQ(pushed.size(), 1u);
    EXPECT_EQ(pushed[0].title, "Ny melding fra " + text);
    EXPECT_EQ(pushed[0].alert, "Ny melding fra " + text);

    if (Encoding::characterCount(text) <= 160) {
        get("/php/recruitment2.php",
            { { "userid", id(member) }, { "phone", "91234567" }, { "numbers", "41234567" },
                { "sms_message", text } });
        ASSERT_EQ(server().context().recruitment.outbox(member.id).size(), 1u);
        EXPECT_EQ(server().context().recruitment.outbox(member.id)[0].message, text);
    }
    EXPECT_EQ(body(get("/php/saveRecMessage.php",
                  { { "userid", id(member) }, { "message", text }, { "date", text } })),
        "SUCCESS");

    // Signing in with such an address or password is only a refusal, and every table is still there.
    EXPECT_LT(body(get("/php/tarvik_login.php", { { "email", text }, { "password", text } })).size(), 100u);
    EXPECT_TRUE(server().context().members.find(member.id));
    EXPECT_FALSE(json(get("/php/getAllUsers.php"))["users"].empty());
}

INSTANTIATE_TEST_SUITE_P(Server, BadInput,
    ::testing::Values("'; DROP TABLE members; --", "\" OR \"1\"=\"1", "Robert'); DELETE FROM matches;--",
        "%' OR 1=1 --", "ø'||(SELECT password_hash FROM members)||'", "\\'; --\n\t",
        "linje 1\nlinje 2\n\tinnrykk\tog tabulator"));

class MalformedInput : public ServerSuite<>
{
};

TEST_F(MalformedInput, ControlCharactersInMembersTextsAreRefused)
{
    const auto member = server().addMember("Vilde");
    const auto partner = server().addMember("Tuva");
    auto &matches = server().context().matches;
    matches.judge(member.id, partner.id, MatchStore::Verdict::Like);
    matches.judge(partner.id, member.id, MatchStore::Verdict::Like);
    matches.addMatch(member.id, partner.id);
    const auto installation = server().context().push.create("abc123", "desktop", 0);
    get("/php/updateDeviceToken.php", { { "userid", id(partner) }, { "devicetoken", installation.id } });

    const auto profile = [&](const std::string &nickname, const std::string &infoText) {
        return get("/php/updateProfile.php",
            { { "userid", id(member) }, { "displayname", nickname }, { "age", "19" }, { "sex", "jente" },
                { "infotext", infoText }, { "school", "Ås" }, { "vakokull", "Vako 2027" },
                { "hasprofile", "YES" } });
    };
    const auto message = [&](const std::string &escaped) {
        return postForm("/php/sendMessage.php",
            { { "fromid", id(member) }, { "toid", id(partner) }, { "message", escaped } });
    };
    struct Endpoint
    {
        const char *what;
        std::function<httplib::Result(const std::string &)> send;
    };
    const Endpoint endpoints[] = {
        { "nickname", [&](const std::string &text) { return profile(text, "hei"); } },
        { "info text", [&](const std::string &text) { return profile("Vilde", text); } },
        { "message", [&](const std::string &text) { return message(EscapedText::encode(text)); } },
        { "push",
            [&](const std::string &text) {
                return getAs(member.id, "/php/sendPush.php",
                    { { "fromuser", text }, { "touser", id(partner) }, { "title", "Ny melding fra " + text },
                        { "msg", "Ny melding fra " + text }, { "pushMode", "debug" } });
            } },
        { "SMS text",
            [&](const std::string &text) {
                return get("/php/recruitment2.php",
                    { { "userid", id(member) }, { "phone", "91234567" }, { "numbers", "41234567" },
                        { "sms_message", text } });
            } },
    };
    const std::string refused[]
        = { std::string("a\0b", 3), "a\x01", "linje\r\n", "\x1b[31mrød", "a\x7f", "a\u0085b", "a\u009fb" };
    for (const auto &endpoint : endpoints) {
        for (const auto &text : refused) {
            const auto answer = endpoint.send(text);
            ASSERT_TRUE(answer);
            EXPECT_EQ(answer->status, 400) << endpoint.what << ": " << LogText::escape(text);
            EXPECT_NE(answer->body.find("kontrolltegn"), std::string::npos) << answer->body;
        }
        EXPECT_EQ(endpoint.send("linje 1\nlinje 2\tmed tabulator, ¤ og ÿ")->status, 200) << endpoint.what;
    }
    // The same characters as escapes of the chat's own form.
    for (const char *escaped : { "a\\u0000b", "a\\000b", "a\\u001bb", "a\\205b" })
        EXPECT_EQ(message(escaped)->status, 400) << escaped;

    // Only what was accepted was kept.
    const auto stored = server().context().members.find(member.id);
    EXPECT_EQ(stored->displayName, "Vilde");
    EXPECT_EQ(stored->infoText, "linje 1\nlinje 2\tmed tabulator, ¤ og ÿ");
    EXPECT_EQ(matches.readConversation(member.id, partner.id, std::nullopt)->size(), 1u);
    EXPECT_EQ(server().context().push.take(installation.id, std::chrono::milliseconds(0)).size(), 1u);
    EXPECT_EQ(server().context().recruitment.outbox(member.id).size(), 1u);
}

TEST_F(MalformedInput, ProfileUpdateWithABadValueChangesNothing)
{
    const auto member = server().addMember("Marte");
    const auto good = AppQuery::Values { { "userid", id(member) }, { "displayname", "Ny" }, { "age", "19" },
        { "sex", "jente" }, { "infotext", "ny tekst" }, { "school", "Ny skole" }, { "vakokull", "Vako 2030" },
        { "hasprofile", "YES" } };
    const auto with = [&](const std::string &key, const std::optional<std::string> &value) {
        AppQuery::Values values;
        for (const auto &[k, v] : good) {
            if (k != key)
                values.emplace_back(k, v);
            else if (value)
                values.emplace_back(k, *value);
        }
        return values;
    };
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        { "age", "nitten" },
        { "age", "19.5" },
        { "age", "-3" },
        { "age", std::nullopt },
        { "userid", "1 OR 1=1" },
        { "userid", "0" },
        { "userid", "-1" },
        { "displayname", std::nullopt },
        { "vakokull", std::nullopt },
    };
    for (const auto &[key, value] : cases) {
        const auto answer = get("/php/updateProfile.php", with(key, value));
        EXPECT_EQ(answer->status, 400) << key << "=" << value.value_or("<missing>");
        EXPECT_EQ(answer->body.rfind("Feil: ", 0), 0u) << answer->body;
    }
    const auto stored = server().context().members.find(member.id);
    EXPECT_EQ(stored->displayName, "Marte");
    EXPECT_EQ(stored->age, 18);
    EXPECT_EQ(server().client(Site::MatchService)->Get("/php/updateProfile.php?userid=%ZZ")->status, 400);
}

TEST_F(MalformedInput, IdsMustBeIds)
{
    const auto member = server().addMember("Ella");
    for (const char *bad : { "1 OR 1=1", "1;", "abc", "", "1e3", "99999999999999999999" }) {
        EXPECT_EQ(get("/php/getMyMatches.php", { { "userid", bad } })->status, 400) << bad;
        EXPECT_EQ(get("/php/addLike.php", { { "fromid", id(member) }, { "toid", bad } })->status, 400) << bad;
        EXPECT_EQ(get("/php/deactivateAccount.php", { { "userid", bad } })->status, 400) << bad;
    }
    EXPECT_TRUE(server().context().members.find(member.id)->hasProfile);
}

} // namespace
} // namespace vk::server::test
