// A card's full profile with its picture strip, a chat partner's profile, and reporting.
#include "MatchingApp.h"

#include "app/profile/CandidateProfile.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"

#include <QBuffer>
#include <gtest/gtest.h>

using namespace vk;
using namespace vk::test;

namespace {
QByteArray png(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}
} // namespace

TEST(CandidateProfile, TheStripShowsTheProfilePictureThenTheGalleryInArrivalOrder)
{
    auto app = matchingApp();
    const QString a = QStringLiteral("http://match.test/php/images/g1.jpg");
    const QString b = QStringLiteral("http://match.test/php/images/g2.jpg");
    ListedUser u { QStringLiteral("x") };
    u.pictures = a + QStringLiteral(",short,") + b;
    app->pictures().setPicture(
        QUrl(QStringLiteral("http://match.test/php/images/px.jpg")), QImage(300, 400, QImage::Format_RGB32));
    searchFromOslo(*app, { u });
    ASSERT_TRUE(app->tap(app->vc().cards().card(2).profButton));
    app->advance(0.4);
    const Ref<ScrollView> strip = app->vc().candidateProfile().profGalleryScroll();
    ASSERT_TRUE(strip);
    ASSERT_EQ(strip->subviews().size(), 3u) << "the profile picture and two gallery pictures";
    const double h = strip->frame().height();
    const double firstRight = strip->subviews().at(0)->frame().right();

    // The second address answers first, and is placed first; a picture that cannot be decoded stays empty.
    app->pictures().answerDownload(QUrl(b), png(200, 100));
    app->pictures().answerDownload(QUrl(a), QByteArray("no picture"));
    app->advance(0.4);
    const auto &items = strip->subviews();
    EXPECT_EQ(items.at(2)->frame(), QRectF(firstRight + 5, 0, 2 * h, h));
    EXPECT_EQ(items.at(1)->frame().size(), QSizeF(100, 100));
    EXPECT_EQ(strip->contentSize().width(), firstRight + 5 + 2 * h + 5);

    // Closing the profile puts the card back.
    ASSERT_TRUE(app->tap(QStringLiteral("closeProfileButton")));
    app->advance(0.6);
    EXPECT_EQ(app->screenState().viewMode, QStringLiteral("match"));
    EXPECT_EQ(app->vc().cards().rmTitleLabel()->text(), QStringLiteral("VakoMatch"));
}

TEST(CandidateProfile, TheReportNamesTheFrontCardsCandidate)
{
    auto app = matchingApp();
    searchFromOslo(*app, candidates(5));
    CandidateCards &cards = app->vc().cards();
    ASSERT_TRUE(app->tap(cards.card(2).dislikeButton));
    app->advance(1);
    ASSERT_TRUE(app->tap(cards.card(1).dislikeButton));
    app->advance(1);
    ASSERT_EQ(cards.activeView(), 2);
    ASSERT_EQ(cards.matchCounter(), 3);

    for (bool answered : { false, true }) {
        ASSERT_TRUE(app->tap(QStringLiteral("reportButton1")));
        ASSERT_TRUE(app->pressAlertButton(QStringLiteral("Ja, rapporter")));
        EXPECT_EQ(
            app->pending(Endpoint::ReportUser)->queryValue(QStringLiteral("userid")), QStringLiteral("102"));
        if (answered)
            app->answer(Endpoint::ReportUser, "SUCCESS");
        else
            app->fail(Endpoint::ReportUser);
        const QString title
            = answered ? QStringLiteral("Rapportering vellykket") : QStringLiteral("Rapportering mislyktes");
        ASSERT_TRUE(app->alert(title));
        ASSERT_TRUE(app->pressAlertButton(QStringLiteral("OK")));
    }
    EXPECT_EQ(cards.card(2).name->text(), QStringLiteral("Navn102")) << "the candidate stays on the card";
}

TEST(CandidateProfile, AChatPartnersProfileNeedsMoreThanTenCharacters)
{
    auto app = matchingApp();
    app->member().currChatUserID = QStringLiteral("7");
    app->vc().candidateProfile().showMatchFromChat();
    EXPECT_EQ(
        app->pending(Endpoint::GetMatchProfile)->queryValue(QStringLiteral("userid")), QStringLiteral("7"));
    app->answer(Endpoint::GetMatchProfile, "0123456789");
    EXPECT_FALSE(app->vc().candidateProfile().matchProfileView());

    app->vc().candidateProfile().showMatchFromChat();
    app->answer(Endpoint::GetMatchProfile,
        R"({"userInfo":[{"userID":"7","displayName":"Ola","profilePic":"http://www.vakonett.test","infoText":"Hei","images":"","age":"20","lat":"59.9139","lon":"10.7522"}]})");
    app->advance(1.5);
    ASSERT_TRUE(app->vc().candidateProfile().matchProfileView());
    EXPECT_EQ(app->vc().candidateProfile().matchProfileView()->frame().y(), 0);
    EXPECT_EQ(app->screenState().viewMode, QStringLiteral("matchProfile"));
    EXPECT_EQ(app->find<Label>(QStringLiteral("profDetLabel"))->text(), QStringLiteral("20 år"))
        << "no fix yet";
    EXPECT_TRUE(app->vc().candidateProfile().profGalleryScroll());
}
