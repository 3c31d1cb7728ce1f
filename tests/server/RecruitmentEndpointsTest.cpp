// Recruitment as the app calls it: campaign texts, invitable numbers, invitations into the outbox, recruits.
#include "ServerSuite.h"

#include "server/match/RecruitmentEndpoints.h"
#include "server/store/RecruitmentStore.h"

namespace vk::server::test {
namespace {

class RecruitmentEndpoints : public ServerSuite<>
{
};

TEST_F(RecruitmentEndpoints, CampaignTextsHaveAllThirtyKeys)
{
    server().context().recruitment.setCampaignText("screen1Header2", "Verv – vinn!");
    server().context().recruitment.setCampaignText("minimumReq2", "25");
    const auto texts = json(get("/php/getRecruitmentTexts.php"));
    ASSERT_TRUE(texts.is_object());
    EXPECT_EQ(texts.size(), 30u);
    for (const char *key : vk::server::RecruitmentEndpoints::campaignKeys)
        EXPECT_TRUE(texts.contains(key)) << key;
    EXPECT_EQ(texts["screen1Header2"], "Verv – vinn!");
    EXPECT_EQ(texts["minimumReq2"], 25);
    EXPECT_EQ(texts["minimumReq1"], 0);
}

TEST_F(RecruitmentEndpoints, FirstExchangeAnswersTheNumbersThatAreNotMembers)
{
    const auto me = server().addMember("Astrid");
    const auto friendInside = server().addMember("Silje");
    const std::string numbers = "41234567," + friendInside.phone + ",91234599";
    const auto answer = postForm(
        AppQuery::url("/php/recruitment1.php", { { "userid", id(me) } }), { { "numbers", numbers } });
    EXPECT_EQ(json(answer)["data"], "41234567,91234599");

    // A long address book still fits.
    std::string many;
    for (int i = 0; i < 3000; ++i)
        many += (many.empty() ? "" : ",") + std::to_string(40000000 + i);
    const auto big
        = postForm(AppQuery::url("/php/recruitment1.php", { { "userid", id(me) } }), { { "numbers", many } });
    EXPECT_EQ(json(big)["data"].get<std::string>().size(), many.size());
}

TEST_F(RecruitmentEndpoints, SecondExchangePutsOneSmsPerNumberIntoTheOutbox)
{
    const auto me = server().addMember("Helene");
    const std::string message = "Bli med på Vakonett!\nHilsen Helene - æøå";
    EXPECT_EQ(body(get("/php/recruitment2.php",
                  { { "userid", id(me) }, { "phone", "91234567" }, { "numbers", "41234567,91234568" },
                      { "sms_message", message } })),
        "SUCCESS");
    const auto outbox = server().context().recruitment.outbox(me.id);
    ASSERT_EQ(outbox.size(), 2u);
    EXPECT_EQ(outbox[0].recipient, "41234567");
    EXPECT_EQ(outbox[1].recipient, "91234568");
    EXPECT_EQ(outbox[0].message, message);
    EXPECT_EQ(outbox[0].senderPhone, "91234567");
}

TEST_F(RecruitmentEndpoints, BadInvitationsAreRefusedWhole)
{
    const auto me = server().addMember("Kristine");
    std::string tooMany;
    for (int i = 0; i < 101; ++i)
        tooMany += (tooMany.empty() ? "" : ",") + std::to_string(40000000 + i);
    const AppQuery::Values cases[] = {
        { { "userid", id(me) }, { "phone", "91234567" }, { "numbers", "41234567,abc" },
            { "sms_message", "Hei" } },
        { { "userid", id(me) }, { "phone", "91234567" }, { "numbers", "" }, { "sms_message", "Hei" } },
        { { "userid", id(me) }, { "phone", "91234567" }, { "numbers", tooMany }, { "sms_message", "Hei" } },
        { { "userid", id(me) }, { "phone", "91234567" }, { "numbers", "41234567" },
            { "sms_message", std::string(161, 'a') } },
        { { "userid", id(me) }, { "phone", "+47 912" }, { "numbers", "41234567" }, { "sms_message", "Hei" } },
        { { "userid", "999999" }, { "phone", "91234567" }, { "numbers", "41234567" },
            { "sms_message", "Hei" } },
    };
    for (const auto &values : cases) {
        const auto answer = get("/php/recruitment2.php", values);
        EXPECT_GE(answer->status, 400);
        EXPECT_EQ(answer->body.find("SUCCESS"), std::string::npos);
    }
    EXPECT_TRUE(server().context().recruitment.outbox(me.id).empty());
}

TEST_F(RecruitmentEndpoints, RecruitsAreReportedUntilMarkedShown)
{
    const auto me = server().addMember("Mathilde");
    auto &recruitment = server().context().recruitment;
    const auto first = recruitment.addRecruit(me.id, "Sofie", "Berg");
    recruitment.addRecruit(me.id, "Henrik", "Ødegård");

    auto answer = json(get("/php/getRecruitments.php", { { "userid", id(me) } }));
    ASSERT_EQ(answer["data"].size(), 2u);
    EXPECT_EQ(answer["data_all"].size(), 2u);
    EXPECT_EQ(answer["recruitments_total_count"], 2);
    EXPECT_EQ(answer["data"][1]["data"]["recruit_last_name"], "Ødegård");
    EXPECT_EQ(answer["data"][0]["data"]["recruitment_ok_id"], std::to_string(first));

    EXPECT_EQ(body(get("/php/saveRecMessage.php",
                  { { "userid", id(me) }, { "message", "Flott! Du har vervet 2 personer siden sist sjekk!" },
                      { "date", "2015-05-12 10:20:30 +0000" } })),
        "SUCCESS");
    EXPECT_EQ(body(get("/php/setShownRecruitments.php", { { "recruitment_ok_ids", std::to_string(first) } })),
        "SUCCESS");
    answer = json(get("/php/getRecruitments.php", { { "userid", id(me) } }));
    EXPECT_EQ(answer["data"].size(), 1u);
    EXPECT_EQ(answer["data_all"].size(), 2u);

    EXPECT_EQ(get("/php/setShownRecruitments.php", { { "recruitment_ok_ids", "1,x" } })->status, 400);
    EXPECT_EQ(body(get("/php/setShownRecruitments.php", { { "recruitment_ok_ids", "" } })), "SUCCESS");
}

} // namespace
} // namespace vk::server::test
