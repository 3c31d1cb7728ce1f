// The campaign's texts: the variant by the member's cohort, the picture, numbers as text, failed refreshes.
#include "AppHarness.h"
#include "app/recruitment/CampaignTexts.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace vk;

namespace {

// An answer with all thirty keys; each text names its variant ("Overskrift 2"), the thresholds 10, 20, 30.
QJsonObject campaign()
{
    // Three variants, each with seven texts, a picture address and a reward message, plus three
    // thresholds; the first variant's keys have no suffix while its values and reward key use 1,
    // so screen1Header maps to "screen1Header 1" and successMsg1 to "Belønning 1".
    QJsonObject answer;
    const QList<std::pair<QString, QString>> variants { { "", "1" }, { "2", "2" }, { "Default", "Default" } };
    for (const auto &[suffix, rewardSuffix] : variants) {
        for (const char *key : { "screen1Header", "screen1Ingress", "screen2Ingress", "screen3TopText",
                 "smsMessageText", "alertBoxTitle", "alertBoxText" })
            answer.insert(QString::fromLatin1(key) + suffix, QStringLiteral("%1 %2").arg(key, rewardSuffix));
        answer.insert("screen1Image" + suffix, "http://bilder.test/kampanje" + rewardSuffix + ".png");
        answer.insert("successMsg" + rewardSuffix, "Belønning " + rewardSuffix);
    }
    answer.insert("minimumReq1", 10);
    answer.insert("minimumReq2", 20);
    answer.insert("minimumReqDefault", 30);
    return answer;
}

// Compact JSON bytes, the body the harness hands back as the service's answer.
QByteArray body(const QJsonObject &answer)
{
    return QJsonDocument(answer).toJson(QJsonDocument::Compact);
}

class CampaignScenario : public ::testing::Test
{
protected:
    CampaignTexts &texts() { return app.campaignTexts(); }
    // Answers every pending request for the texts (start-up asks too).
    void answerAll(const QByteArray &answer)
    {
        // Answers until no request is left, since start-up asks too; the zero advance lets
        // whatever the answers queued run.
        while (app.answer(Endpoint::GetRecruitmentTexts, answer)) { }
        app.advance(0);
    }

    AppHarness app; // the clock in 2026
};

TEST_F(CampaignScenario, TheCohortChoosesTheVariant)
{
    struct Case
    {
        const char *kull;
        const char *header;
        const char *success;
        int minimum;
    };
    // With the clock year 2026, the cohort one year on gets the first variant, two years on the
    // second, and the current year, later years or no cohort get Default.
    const Case cases[] = {
        { "Vako 2027", "screen1Header 1", "Belønning 1", 10 },
        { "Vako 2028", "screen1Header 2", "Belønning 2", 20 },
        { "Vako 2026", "screen1Header Default", "Belønning Default", 30 },
        { "Vako 2029", "screen1Header Default", "Belønning Default", 30 },
        { "", "screen1Header Default", "Belønning Default", 30 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kull);
        app.member().myUser.vakoKull = QString::fromUtf8(c.kull);
        texts().getRecTexts();
        answerAll(body(campaign()));
        const CampaignVariant &chosen = texts().chosen();
        EXPECT_EQ(chosen.screen1Header, QString::fromUtf8(c.header));
        EXPECT_EQ(chosen.successMsg, QString::fromUtf8(c.success));
        EXPECT_EQ(chosen.minimumReq, c.minimum);
        // The alert text must end with the header's part after its space: "1", "2" or "Default".
        EXPECT_TRUE(chosen.alertBoxText.endsWith(QString::fromUtf8(c.header).section(' ', 1)));
    }
    EXPECT_EQ(CampaignTexts::variantFor("Vako 2027", 2026), CampaignTexts::First);
    EXPECT_EQ(CampaignTexts::variantFor("Vako 2028", 2026), CampaignTexts::Second);
}

TEST_F(CampaignScenario, ThePictureOrTheBuiltInOne)
{
    struct Case
    {
        QJsonValue address;
        bool fetched;
    };
    // An empty or null address, the service's bare base address and an address shorter than 24
    // characters keep the built-in picture; the 24-character one is fetched.
    const Case cases[] = {
        { QString(), false },
        { QJsonValue::Null, false },
        { "http://match.test/", false }, // the service's bare base address
        { "http://bild.test/ab.png", false }, // 23 characters: too short to be a picture's address
        { "http://bild.test/abc.png", true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.address.toString().toStdString());
        QJsonObject answer = campaign();
        answer.insert("screen1ImageDefault", c.address);
        texts().getRecTexts();
        answerAll(body(answer));
        if (!c.fetched) {
            EXPECT_EQ(texts().screen1Img().name(), "friendscircle.png");
            continue;
        }
        EXPECT_TRUE(texts().screen1Img().isNull()); // empty while it loads
        QImage picture(300, 200, QImage::Format_RGB32);
        picture.fill(Qt::red);
        // Exactly one picture request is answered for the address, so the texts fetched it once.
        ASSERT_EQ(app.pictures().answer(QUrl(c.address.toString()), picture), 1);
        app.advance(0);
        EXPECT_EQ(texts().screen1Img().size(), QSizeF(300, 200));

        texts().getRecTexts(); // a picture narrower than 10 points, or none, gives the built-in one
        answerAll(body(answer));
        // A width of 9 is under the limit, so the built-in picture comes back.
        ASSERT_EQ(app.pictures().answer(QUrl(c.address.toString()), QImage(9, 40, QImage::Format_RGB32)), 1);
        app.advance(0);
        EXPECT_EQ(texts().screen1Img().name(), "friendscircle.png");
    }
}

TEST_F(CampaignScenario, NumbersAsTextAndAnswersThatAreNoObject)
{
    app.member().myUser.vakoKull = "Vako 2028";
    QJsonObject answer = campaign();
    // The second variant's threshold arrives as the text "25" and is read as the number 25.
    answer.insert("minimumReq2", "25");
    texts().getRecTexts();
    answerAll(body(answer));
    EXPECT_EQ(texts().chosen().minimumReq, 25);

    texts().getRecTexts();
    // An array instead of an object resets the chosen variant to an empty one and the picture to
    // the built-in one.
    answerAll("[1, 2]");
    EXPECT_EQ(texts().chosen(), CampaignVariant());
    EXPECT_EQ(texts().screen1Img().name(), "friendscircle.png");
}

TEST_F(CampaignScenario, AFailedRefreshKeepsTheTextsAndReopeningFollowsTheCohort)
{
    app.member().myUser.vakoKull = "Vako 2027";
    texts().getRecTexts();
    answerAll(body(campaign()));
    texts().getRecTexts();
    // Fails every pending request for the texts; the earlier answer's variant and threshold must
    // stay.
    while (app.fail(Endpoint::GetRecruitmentTexts)) { }
    app.advance(0);
    EXPECT_EQ(texts().chosen().screen1Header, "screen1Header 1");
    EXPECT_EQ(texts().chosen().minimumReq, 10);

    // The member's cohort changed meanwhile: the screen texts follow it, the reward stays as answered.
    app.member().myUser.vakoKull = "Vako 2028";
    // No request is answered here, so the new header and SMS text come from what the texts already
    // hold.
    texts().reChooseScreenTexts();
    EXPECT_EQ(texts().chosen().screen1Header, "screen1Header 2");
    EXPECT_EQ(texts().chosen().smsMessageText, "smsMessageText 2");
    EXPECT_EQ(texts().chosen().successMsg, "Belønning 1");
    EXPECT_EQ(texts().chosen().minimumReq, 10);
}

} // namespace
