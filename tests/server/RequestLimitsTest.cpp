// Bounded requests: compressed and chunked bodies, header floods and over-long texts are refused early.
#include "RawConnection.h"
#include "ResidentMemory.h"
#include "ServerSuite.h"

#include "server/http/EscapedText.h"
#include "server/http/LogText.h"
#include "server/store/MatchStore.h"

namespace vk::server::test {
namespace {

class RequestLimits : public ServerSuite<>
{
protected:
    static std::pair<Member, Member> matchedPair()
    {
        auto &matches = server().context().matches;
        const auto a = server().addMember("Even", "gutt");
        const auto b = server().addMember("Maja");
        matches.judge(a.id, b.id, MatchStore::Verdict::Like);
        matches.judge(b.id, a.id, MatchStore::Verdict::Like);
        matches.addMatch(a.id, b.id);
        return { a, b };
    }

    static int matchPort() { return server().config().address(Site::MatchService).port(); }

    static std::size_t conversationLength(const Member &a, const Member &b)
    {
        return server().context().matches.readConversation(a.id, b.id, std::nullopt)->size();
    }
};

TEST_F(RequestLimits, BodiesThatCouldGrowPastTheLimitAreRefusedWithoutBeingKept)
{
    const auto [from, to] = matchedPair();
    const std::string form = "fromid=" + id(from) + "&toid=" + id(to) + "&message=";
    const auto session = server().sessionOf(from.id).begin()->second;
    const auto head = [&session](const std::string &extra) {
        return "POST /php/sendMessage.php HTTP/1.1\r\nHost: 127.0.0.1\r\nCookie: " + session
            + "\r\nContent-Type: application/x-www-form-urlencoded\r\n" + extra + "\r\n";
    };
    struct Case
    {
        const char *what;
        std::string headers;
        std::size_t bodyBytes;
        int status;
    };
    const Case cases[] = {
        { "a chunked 10 MB message", "Transfer-Encoding: chunked\r\n", 10 * 1024 * 1024, 413 },
        // Refused on its header alone: what the body would expand to never matters.
        { "a gzip body", "Transfer-Encoding: chunked\r\nContent-Encoding: gzip\r\n", 200 * 1024, 415 },
        { "a deflate body", "Transfer-Encoding: chunked\r\nContent-Encoding: deflate\r\n", 200 * 1024, 415 },
    };
    for (const auto &row : cases) {
        const auto before = residentBytes();
        RawConnection connection(matchPort());
        const auto answer = connection.sendChunked(head(row.headers), form, row.bodyBytes);
        EXPECT_EQ(RawConnection::status(answer), row.status) << row.what << ": " << answer;
        if (kResidentSizeTells) {
            EXPECT_LT(residentBytes(), before + 4 * 1024 * 1024) << row.what;
        }
        EXPECT_EQ(conversationLength(from, to), 0u) << row.what;
    }
    // A chunked message within the limit is read as any other.
    RawConnection connection(matchPort());
    const auto answer = connection.sendChunked(head("Transfer-Encoding: chunked\r\n"), form + "hei", 3);
    EXPECT_EQ(RawConnection::status(answer), 200) << answer;
    EXPECT_EQ(conversationLength(from, to), 1u);
}

TEST_F(RequestLimits, HeaderFloodsAndBodiesWhereNoneIsReadAreRefused)
{
    std::string manyHeaders;
    for (int i = 0; i < 100; ++i)
        manyHeaders += "X-Filler-" + std::to_string(i) + ": x\r\n";
    std::string largeHeaders;
    for (int i = 0; i < 4; ++i)
        largeHeaders += "X-Large-" + std::to_string(i) + ": " + std::string(8000, 'x') + "\r\n";
    struct Case
    {
        const char *what;
        Site site;
        std::string request;
        int status;
    };
    const Case cases[] = {
        { "a hundred headers", Site::MatchService,
            "GET /php/getSchools.php HTTP/1.1\r\nHost: x\r\n" + manyHeaders + "\r\n", 431 },
        { "32 kB of headers", Site::MatchService,
            "GET /php/getSchools.php HTTP/1.1\r\nHost: x\r\n" + largeHeaders + "\r\n", 431 },
        { "a chunked body on a GET", Site::MatchService,
            "GET /php/getSchools.php HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n", 411 },
        { "a chunked body on the member site", Site::MemberSiteLive,
            "POST /account/login HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n", 411 },
        { "a gzip body on the push backend", Site::PushBackend,
            "POST /push/installations HTTP/1.1\r\nHost: x\r\nContent-Encoding: gzip\r\nContent-Length: "
            "4\r\n\r\nabcd",
            415 },
        { "an ordinary request", Site::MatchService, "GET /php/getSchools.php HTTP/1.1\r\nHost: x\r\n\r\n",
            200 },
    };
    for (const auto &row : cases) {
        RawConnection connection(server().config().address(row.site).port());
        connection.send(row.request);
        EXPECT_EQ(RawConnection::status(connection.readAnswer(std::chrono::seconds(2))), row.status)
            << row.what;
    }
}

TEST_F(RequestLimits, TextsLongerThanTheirMeaningAllowsAreRefusedWithAClearReason)
{
    const auto [from, to] = matchedPair();
    const auto profile = [&](const std::string &nickname, const std::string &infoText) {
        return get("/php/updateProfile.php",
            { { "userid", id(from) }, { "displayname", nickname }, { "age", "19" }, { "sex", "gutt" },
                { "infotext", infoText }, { "school", "Ås" }, { "vakokull", "Vako 2027" },
                { "hasprofile", "YES" } });
    };
    const auto message = [&](const std::string &text) {
        return postForm("/php/sendMessage.php",
            { { "fromid", id(from) }, { "toid", id(to) }, { "message", EscapedText::encode(text) } });
    };
    std::string emoji;
    for (int i = 0; i < 4000; ++i)
        emoji += "😊";
    struct Case
    {
        const char *what;
        httplib::Result result;
        std::string answer;
    };
    const Case cases[] = {
        { "a 100-character nickname", profile(std::string(100, 'n'), "hei"), "SUCCESS" },
        { "a 101-character nickname", profile(std::string(101, 'n'), "hei"),
            "Feil: Kallenavnet kan ha høyst 100 tegn" },
        { "an 8000-character nickname", profile(std::string(8000, 'n'), "hei"),
            "Feil: Kallenavnet kan ha høyst 100 tegn" },
        { "a 4001-character info text", profile("Even", std::string(4001, 'i')),
            "Feil: Om meg-teksten kan ha høyst 4000 tegn" },
        { "4000 emoji in a message", message(emoji), "SUCCESS" },
        { "a 4001-character message", message(std::string(4001, 'm')),
            "Feil: Meldingen kan ha høyst 4000 tegn" },
        { "a 161-character SMS text",
            get("/php/recruitment2.php",
                { { "userid", id(from) }, { "phone", "91234567" }, { "numbers", "41234567" },
                    { "sms_message", std::string(161, 's') } }),
            "Feil: SMS-teksten kan ha høyst 160 tegn" },
    };
    for (const auto &row : cases) {
        EXPECT_EQ(body(row.result), row.answer) << row.what;
        EXPECT_EQ(row.result->status, row.answer == "SUCCESS" ? 200 : 400) << row.what;
    }
    EXPECT_EQ(conversationLength(from, to), 1u);
}

TEST(LogText, ControlCharactersCannotStartALineOfTheirOwn)
{
    const std::pair<std::string, std::string> cases[] = {
        { "/php/getSchools.php", "/php/getSchools.php" },
        { "/php/x\nmatch-service GET /php/admin 200", "/php/x\\nmatch-service GET /php/admin 200" },
        { "a\rb\tc\\d", "a\\rb\\tc\\\\d" },
        { std::string("nul\0esc\x1b del\x7f", 13), "nul\\x00esc\\x1B del\\x7F" },
        { "blåbær 😊", "blåbær 😊" },
    };
    for (const auto &[raw, logged] : cases)
        EXPECT_EQ(LogText::escape(raw), logged);
}

} // namespace
} // namespace vk::server::test
