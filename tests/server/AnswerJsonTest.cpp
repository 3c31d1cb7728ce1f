// The answers written as text: the same bytes a document tree dumps (the app has always received those), for
// hostile texts as much as for plain ones.
#include "TestServer.h"

#include "server/ServerConfig.h"
#include "server/http/JsonText.h"
#include "server/match/AnswerJson.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

namespace vk::server {
namespace {

std::string treeDump(const nlohmann::json &value)
{
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Texts a member may type or a broken client may send; the last ones are not UTF-8.
const std::string hostileTexts[] = {
    "",
    "Hei på deg, Ærlige Østen og Åse",
    "\"sitat\" og \\bakstrek\\ og /skråstrek/",
    std::string("kontroll \x01\x08\t\n\x0b\x0c\r\x1f\x7f slutt"),
    std::string("null \0 midt i", 13),
    "emoji 😊 og \u2028 linjeskift",
    "\xff",
    "avkuttet \xc3",
    "for lang \xc0\xaf form",
    "surrogat \xed\xa0\x80 halvdel",
    "\xe2\x82 midt \xf0\x9f\x98 og \x80\x80",
};

TEST(AnswerText, StringsAreEscapedAsTheTreeEscapesThem)
{
    for (const auto &text : hostileTexts) {
        std::string written;
        JsonText::appendString(written, text);
        EXPECT_EQ(written, treeDump(text)) << testing::PrintToString(text);
    }
}

TEST(AnswerText, NumbersAreWrittenAsTheTreeWritesThem)
{
    for (const double number : { 59.9139, 10.0, -0.0, 0.1 + 0.2, 1e-7, 1e21, -180.0,
             std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() }) {
        JsonText out;
        out.beginArray().value(number).endArray();
        EXPECT_EQ(out.take(), treeDump(nlohmann::json::array({ number }))) << number;
    }
    for (const std::int64_t number : { std::int64_t { 0 }, std::int64_t { -42 },
             std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max() }) {
        JsonText out;
        out.beginArray().value(number).endArray();
        EXPECT_EQ(out.take(), treeDump(nlohmann::json::array({ number }))) << number;
    }
}

// Parsed and dumped again, a tree sorts the members and writes every value its own way: an answer that comes
// back unchanged was written in the tree's order and form.
void expectTreeForm(const std::string &answer, const std::string &what)
{
    const auto tree = nlohmann::json::parse(answer, nullptr, false);
    ASSERT_FALSE(tree.is_discarded()) << what << ": " << answer;
    EXPECT_EQ(answer, treeDump(tree)) << what;
}

TEST(AnswerText, EveryAnswerIsInTheTreesOrderAndForm)
{
    std::string error;
    const auto config = ServerConfig::parse(test::TestServer::configJson(), error);
    ASSERT_TRUE(config) << error;
    const AnswerJson json(*config);
    for (const auto &text : hostileTexts) {
        Member member { 7, text + "@example.no", text, text, text, 19, text, text, text, 59.91, -10.0, text,
            text, text, true, text, false };
        Member bare { 8, "a@example.no", "a", "r", "", 0, "", "", std::nullopt, std::nullopt, std::nullopt,
            std::nullopt, std::nullopt, "", false, std::nullopt, false };
        const std::vector<MatchSummary> matches { { 3, 7, 9, 9, text, text, 4, 1 },
            { 5, 11, 7, 11, "", std::nullopt, 0, 0 } };
        const std::vector<PictureInfo> gallery { { text, 7, PictureKind::Gallery, 2, text, "e", 0 } };
        const std::vector<ChatLine> lines { { 7, 9, 1, text }, { 9, 7, 2, "svar" } };
        const std::vector<std::string> schools { text, "Ås videregående skole" };
        const auto label = testing::PrintToString(text);
        expectTreeForm(json.signIn(member, text, matches, gallery, schools), "sign-in " + label);
        expectTreeForm(json.signIn(bare, "t", {}, {}, {}), "bare sign-in");
        expectTreeForm(json.matches(matches), "matches " + label);
        expectTreeForm(json.matches({}), "no matches");
        expectTreeForm(json.conversation(lines), "conversation " + label);
        expectTreeForm(json.listedUser(member, { text, "b" }), "listed user " + label);
        expectTreeForm(json.listedUser(bare, {}), "bare listed user");
        expectTreeForm(json.matchProfile(member, gallery), "profile " + label);
        expectTreeForm(json.schools(schools), "schools " + label);
    }
}

} // namespace
} // namespace vk::server
