// A card's full profile with its picture strip, a chat partner's profile, and reporting.
#include "MatchingApp.h"

#include "app/chat/PartnerProfile.h"
#include "app/matching/CandidateCards.h"
#include "app/matching/CardProfile.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"

#include <QBuffer>
#include <gtest/gtest.h>

using namespace vk;
using namespace vk::test;

namespace {
// Encodes a solid red image of the given size as PNG bytes, so a download answer can carry a
// picture that decodes to a known size; the 200×100 one is checked on the third page below.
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

// A finger across the strip from its centre by `dx`, in four moves, then lifted; the snap then runs out.
void dragStrip(AppHarness &app, const Ref<View> &strip, double dx)
{
    const QPointF start = strip->rectInRoot().center();
    TouchRouter &touches = app.screen().touches();
    touches.touchBegan(start);
    for (int i = 1; i <= 4; ++i)
        touches.touchMoved(start + QPointF(dx * i / 4, 0));
    touches.touchEnded(start + QPointF(dx, 0));
    // Running the pending work handles what the lifted finger scheduled, and the half second lets
    // the page snap finish before offsets are compared.
    app.clock().runPending();
    app.advance(0.5);
}
} // namespace

TEST(CandidateProfile, TheStripPagesThroughTheProfilePictureAndTheGalleryOnePictureAPage)
{
    auto app = matchingApp();
    const double W = app->screen().width();
    const QString a = QStringLiteral("http://match.test/php/images/g1.jpg");
    const QString b = QStringLiteral("http://match.test/php/images/g2.jpg");
    ListedUser u { QStringLiteral("x") };
    // The middle entry is not a picture address and gets no page, so the strip below holds the
    // profile picture plus a and b only.
    u.pictures = a + QStringLiteral(",short,") + b;
    // The candidate's profile picture (id "x" gives px.jpg) is served at once, while a and b stay
    // pending so the test decides when and how each download ends.
    app->pictures().setPicture(
        QUrl(QStringLiteral("http://match.test/php/images/px.jpg")), QImage(300, 400, QImage::Format_RGB32));
    searchFromOslo(*app, { u });
    // A single candidate stands on card 2, so its profile button carries the number 2.
    ASSERT_TRUE(app->tap(QStringLiteral("profButton2")));
    app->advance(0.4);
    PictureStrip &profile = app->cards().profile().strip();
    const auto strip = std::dynamic_pointer_cast<ScrollView>(app->find(QStringLiteral("profGalleryScroll")));
    ASSERT_TRUE(strip);
    ASSERT_EQ(strip->subviews().size(), 3u) << "the profile picture and two gallery pictures";
    EXPECT_TRUE(strip->isPagingEnabled());
    EXPECT_EQ(strip->frame().width(), W);
    // Three page widths of content make 0, W and 2W the only resting offsets.
    EXPECT_EQ(strip->contentSize().width(), 3 * W);

    // Pages in list order whatever order the downloads end in, each one page wide and the strip's height; a
    // picture that cannot be decoded shows the missing-picture image rather than an empty page.
    app->pictures().answerDownload(QUrl(b), png(200, 100));
    app->pictures().answerDownload(QUrl(a), QByteArray("no picture"));
    app->advance(0.4);
    // The height is read after the downloads, since every page must match it.
    const double h = strip->frame().height();
    const auto &pages = strip->subviews();
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(pages.at(size_t(i))->frame(), QRectF(i * W, 0, W, h));
        EXPECT_FALSE(std::static_pointer_cast<ImageView>(pages.at(size_t(i)))->image().isNull());
    }
    // Only the third page has a known size: b's PNG is 200×100, while the first page shows the
    // 300×400 profile picture and the second the fallback.
    EXPECT_EQ(std::static_pointer_cast<ImageView>(pages.at(2))->image().size(), QSizeF(200, 100));

    // A drag past half a page turns one page and snaps; a short one springs back; the dots follow.
    const auto currentDot = [&] {
        const auto &dots = app->find(QStringLiteral("profGalleryPages"))->subviews();
        int white = -1;
        for (int i = 0; i < int(dots.size()); ++i) {
            if (dots.at(size_t(i))->backgroundColor() == QColor(Qt::white))
                white = white < 0 ? i : -2; // two white dots would be a fault
        }
        return white;
    };
    EXPECT_EQ(currentDot(), 0);
    const struct
    {
        double dx;
        int page;
    } drags[] = { { -0.6 * W, 1 }, { -0.2 * W, 1 }, { -0.6 * W, 2 }, { -0.6 * W, 2 }, { 0.6 * W, 1 } };
    for (const auto &drag : drags) {
        SCOPED_TRACE(drag.dx);
        dragStrip(*app, strip, drag.dx);
        // An exact multiple of W shows the snap has ended and not stopped part way.
        EXPECT_EQ(strip->contentOffset().x(), drag.page * W);
        EXPECT_EQ(profile.currentPage(), drag.page);
        EXPECT_EQ(currentDot(), drag.page);
    }

    // Closing the profile puts the card back.
    ASSERT_TRUE(app->tap(QStringLiteral("closeProfileButton")));
    app->advance(0.6);
    EXPECT_EQ(app->viewMode(), QStringLiteral("match"));
    EXPECT_EQ(app->find<Label>(QStringLiteral("rmTitleLabel")).text(), QStringLiteral("VakoMatch"));
}

TEST(CandidateProfile, TheReportNamesTheFrontCardsCandidate)
{
    auto app = matchingApp();
    searchFromOslo(*app, candidates(5));
    CandidateCards &cards = app->cards();
    // Each dislike moves the front to the other card; after two the front is card 2 again, holding
    // the third candidate of 100…104, that is 102.
    ASSERT_TRUE(app->tap(QStringLiteral("dislikeButton2")));
    app->advance(1);
    ASSERT_TRUE(app->tap(QStringLiteral("dislikeButton1")));
    app->advance(1);
    ASSERT_EQ(cards.activeView(), 2);
    ASSERT_EQ(cards.matchCounter(), 3);

    // The report runs twice, first with a failed request and then with a successful answer, and
    // each time must name the same candidate and end in its own result alert.
    for (bool answered : { false, true }) {
        // The report is started from card 1's button, yet the request names 102, the front card's
        // candidate.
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
    // Neither outcome moves the card on to another candidate.
    EXPECT_EQ(app->find<Label>(QStringLiteral("nameLabel2")).text(), QStringLiteral("Navn102"))
        << "the candidate stays on the card";
}

TEST(CandidateProfile, AChatPartnersProfileNeedsMoreThanTenCharacters)
{
    auto app = matchingApp();
    app->member().currChatUserID = QStringLiteral("7");
    app->partnerProfile().showMatchFromChat();
    EXPECT_EQ(
        app->pending(Endpoint::GetMatchProfile)->queryValue(QStringLiteral("userid")), QStringLiteral("7"));
    // Ten characters are not enough: this answer opens no profile view.
    app->answer(Endpoint::GetMatchProfile, "0123456789");
    EXPECT_FALSE(app->find(QStringLiteral("matchProfileView")));

    app->partnerProfile().showMatchFromChat();
    app->answer(Endpoint::GetMatchProfile,
        R"({"userInfo":[{"userID":"7","displayName":"Ola","profilePic":"http://www.vakonett.test","infoText":"Hei","images":"","age":"20","lat":"59.9139","lon":"10.7522"}]})");
    app->advance(1.5);
    ASSERT_TRUE(app->find(QStringLiteral("matchProfileView")));
    // The opened profile lies at the top of the screen, with y 0.
    EXPECT_EQ(app->find<View>(QStringLiteral("matchProfileView")).frame().y(), 0);
    EXPECT_EQ(app->viewMode(), QStringLiteral("matchProfile"));
    EXPECT_EQ(app->find<Label>(QStringLiteral("profDetLabel")).text(), QStringLiteral("20 år"))
        << "no fix yet";
    EXPECT_TRUE(app->find(QStringLiteral("profGalleryScroll")));
    // The opened profile's info text takes the place under the distance line; nothing lies over it.
    const Ref<View> button = app->find(QStringLiteral("matchProfButton"));
    const Ref<View> info = app->find(QStringLiteral("infoText1"));
    ASSERT_TRUE(button && info);
    // Passes when the button is hidden or lies clear of the info text.
    EXPECT_FALSE(button->isVisibleOnScreen() && button->rectInRoot().intersects(info->rectInRoot()));
}
