// The gallery slots, picking and uploading pictures, deletion and the add-pictures reminder.
#include "app/profile/Gallery.h"
#include "AppHarness.h"
#include "app/model/Persistence.h"
#include "app/model/PreferenceKeys.h"
#include "app/model/RecordArchive.h"
#include "app/profile/GallerySlots.h"
#include "app/shell/BusyOverlay.h"
#include "platform/ui/Button.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace vk;

namespace {

// Picture addresses are this base plus "/php/images/image<id>.jpg".
const QString kBase = QStringLiteral("http://match.test");

// Builds a record whose address follows the upload's naming, so comparisons with records the app
// creates line up.
GalleryImage record(const QString &id, int tag)
{
    GalleryImage image;
    image.imageID = id;
    image.imageURL = kBase + QStringLiteral("/php/images/image%1.jpg").arg(id);
    image.myTag = tag;
    return image;
}

// A signed-in member with a profile and the given gallery; the wizard's picture step stands in as a
// plain view with the slots built into it.
class GalleryScenario : public ::testing::Test
{
protected:
    // The harness is created unlaunched so the reminder counter is stored before start-up reads
    // it; the gallery is set and saved only after start-up, so start-up cannot overwrite it.
    void start(const QList<GalleryImage> &gallery = {}, int reminderCounter = 0)
    {
        MyUser user;
        user.userID = QStringLiteral("42");
        user.hasProfile = true;
        user.profilePic = kBase + QStringLiteral("/php/images/imageold.jpg");
        app = std::make_unique<AppHarness>(
            AppHarness::Options { .launch = false, .signedInAs = AppHarness::SignedIn { .member = user } });
        app->prefs().setInteger(keys::galleryImageDialogueCounter, reminderCounter);
        app->launch();
        // One second lets start-up finish before the gallery is replaced.
        app->advance(1);
        app->member().myGalleryArray = gallery;
        app->persistence().saveMyGalleryArray();
        buildStep2();
    }

    // The slots go into a parent named "setUpView2"; populateGallery fills them from
    // myGalleryArray, so the gallery must be set first.
    void buildStep2()
    {
        step2 = View::create(QRectF(0, 0, 375, 667));
        step2->setName(QStringLiteral("setUpView2"));
        app->rootView().addSubview(step2);
        app->gallery().buildSlots(*step2, 300);
        app->gallery().populateGallery();
    }

    // Touches the slot, chooses the library and picks a picture of that size.
    void pickFromSlot(const QString &name, QSize size = { 400, 300 })
    {
        ASSERT_TRUE(app->tap(name));
        ASSERT_TRUE(app->alert(QStringLiteral("Bildegalleri")));
        ASSERT_TRUE(app->pressAlertButton(QStringLiteral("Fra bibliotek")));
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        // The half second after the picker answers lets the picture be shrunk, saved and its
        // upload started.
        ASSERT_TRUE(app->picker().answer(picture));
        app->advance(0.5);
    }

    std::optional<RecordedRequest> upload() const { return app->pending(Endpoint::UploadPhoto); }

    // Reads the four sub-buttons' titles: in these cases "Slett" on a filled slot and "Legg til
    // bilde" on an empty one.
    QStringList captions() const
    {
        QStringList titles;
        for (int i = 1; i <= 4; ++i)
            titles << app->find<Button>(QStringLiteral("gallSubButton%1").arg(i)).currentTitle();
        return titles;
    }

    QList<GalleryImage> storedGallery() const
    {
        // A missing stored value decodes from empty bytes.
        return RecordArchive::decodeGallery(app->prefs().dataValue(keys::myGallery).value_or(QByteArray()));
    }

    std::unique_ptr<AppHarness> app;
    Ref<View> step2;
};

TEST_F(GalleryScenario, FirstAndSecondUploadTakeTheNextSlots)
{
    start();
    for (int n = 1; n <= 2; ++n) {
        SCOPED_TRACE(n);
        pickFromSlot(QStringLiteral("gallButton%1").arg(n));
        const auto request = upload();
        ASSERT_TRUE(request);
        // The tag sent and stored equals the gallery's new size, 1 for the first picture and 2 for
        // the second, and the index is the new record's position, n - 1.
        EXPECT_EQ(request->queryValue(QStringLiteral("tag")), QString::number(n));
        const GalleryImage &added = app->member().myGalleryArray.last();
        EXPECT_EQ(app->member().myGalleryArray.size(), n);
        EXPECT_EQ(added.myTag, n);
        EXPECT_EQ(added.imageURL, kBase + QStringLiteral("/php/images/image%1.jpg").arg(added.imageID));
        // The record is stored before the upload's answer, and the local copy already exists while
        // "Laster opp" is shown.
        EXPECT_EQ(storedGallery(), app->member().myGalleryArray);
        EXPECT_EQ(app->gallery().currGalleryIndex(), n - 1);
        EXPECT_TRUE(app->findText(QStringLiteral("Laster opp")));
        EXPECT_TRUE(QFile::exists(app->gallery().currImagePath()));

        QImage shown(120, 80, QImage::Format_RGB32);
        shown.fill(Qt::blue);
        // The picture is set at the record's address so the slot can show it once the upload
        // succeeds and the overlay goes.
        app->pictures().setPicture(QUrl(added.imageURL), shown);
        ASSERT_TRUE(app->answer(Endpoint::UploadPhoto, "SUCCESS"));
        app->advance(1);
        EXPECT_FALSE(app->find(QStringLiteral("bigAIView")));
    }
    EXPECT_EQ(captions(), QStringList({ "Slett", "Slett", "Legg til bilde", "Legg til bilde" }));
    EXPECT_EQ(app->analytics().events().count(QStringLiteral("Uploaded gallery picture")), 2);
    // The first picture moved the add button below the gallery area.
    EXPECT_GT(app->find(QStringLiteral("addPhotoButton"))->transform().ty, 0);
}

TEST_F(GalleryScenario, UploadSendsThePartsInOrderWithTheShrunkJpeg)
{
    start();
    pickFromSlot(QStringLiteral("gallButton1"), { 1000, 600 });
    const auto request = upload();
    ASSERT_TRUE(request);
    const QString id = app->member().myGalleryArray.first().imageID;
    // The id is a lowercase UUID, used alike for the file name, the imageid field and the userfile
    // field.
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"))
            .match(id)
            .hasMatch());
    const QList<QPair<QString, QString>> fields
        = { { "userfile", id }, { "userid", "42" }, { "imageid", id }, { "picmode", "gallery" } };
    EXPECT_EQ(request->request.fields, fields);
    ASSERT_TRUE(request->request.file);
    EXPECT_EQ(request->request.file->fieldName, QStringLiteral("userfile"));
    EXPECT_EQ(request->request.file->fileName, QStringLiteral("image%1.jpg").arg(id));
    EXPECT_EQ(request->request.file->contentType, QByteArray("image/jpeg"));
    // The 1000 by 600 picture is shrunk to 350 wide at the same ratio, 600 * 350 / 1000 = 210, and
    // the local copy has the same size.
    EXPECT_EQ(QImage::fromData(request->request.file->data, "JPEG").size(), QSize(350, 210));
    EXPECT_EQ(app->gallery().currImagePath(), app->documentsDir() + QStringLiteral("/image%1.jpg").arg(id));
    EXPECT_EQ(QImage(app->gallery().currImagePath()).size(), QSize(350, 210));
}

TEST_F(GalleryScenario, TheCameraIsOfferedOnlyWhereThereIsOne)
{
    for (bool camera : { false, true }) {
        start();
        app->picker().setCameraAvailable(camera);
        ASSERT_TRUE(app->tap(QStringLiteral("gallButton1")));
        // Cancel comes first, the camera only when one is available, the library last.
        QStringList buttons = { "Avbryt" };
        if (camera)
            buttons << "Fra kamera";
        buttons << "Fra bibliotek";
        EXPECT_EQ(app->alert(QStringLiteral("Bildegalleri"))->buttonTitles(), buttons);
        if (camera) {
            app->pressAlertButton(QStringLiteral("Fra kamera"));
            EXPECT_EQ(app->picker().openSource(), FakePicturePicker::Source::Camera);
            QImage picture(200, 100, QImage::Format_RGB32);
            picture.fill(Qt::red);
            app->picker().answer(picture);
            app->advance(0.5);
            // A camera picture is also kept in the album.
            EXPECT_EQ(app->album().saved().size(), 1);
            EXPECT_TRUE(upload());
        }
    }
}

TEST_F(GalleryScenario, CancellingAChoiceOnAFilledSlotNeverMakesALaterPictureReplaceIt)
{
    const QList<GalleryImage> three = { record("a", 1), record("b", 2), record("c", 3) };
    start(three);
    ASSERT_TRUE(app->tap(QStringLiteral("gallButton1")));
    // Touching a filled slot asks whether to delete; cancelling leaves the index at 0 but changes
    // no record.
    EXPECT_EQ(app->alert(QStringLiteral("Bildevalg"))->message(), QStringLiteral("Slette bilde?"));
    app->pressAlertButton(QStringLiteral("Avbryt"));
    EXPECT_EQ(app->gallery().currGalleryIndex(), 0);

    // A cancelled pick changes nothing either.
    ASSERT_TRUE(app->tap(QStringLiteral("gallButton4")));
    app->pressAlertButton(QStringLiteral("Fra bibliotek"));
    // A picker answer with no picture is a cancelled pick: no record and no upload.
    app->picker().answer(std::nullopt);
    app->advance(1);
    EXPECT_FALSE(upload());

    pickFromSlot(QStringLiteral("gallButton4"));
    ASSERT_TRUE(upload());
    // The later pick from slot 4 appends with tag 4 and leaves the first three records as they
    // were, so the earlier index 0 was not used.
    EXPECT_EQ(upload()->queryValue(QStringLiteral("tag")), QStringLiteral("4"));
    ASSERT_EQ(app->member().myGalleryArray.size(), 4);
    EXPECT_EQ(app->member().myGalleryArray.mid(0, 3), three);
    EXPECT_EQ(app->member().myGalleryArray[3].myTag, 4);
}

TEST_F(GalleryScenario, AFailedUploadSaysSoAndLeavesTheRecordsAsTheyWere)
{
    // Gallery and profile pictures, each with no answer and with a refusal status, share one
    // expected outcome.
    const struct
    {
        const char *name;
        bool profile;
        int status; // 0: no answer at all
    } cases[] = { { "gallery, no answer", false, 0 }, { "gallery, refused", false, 413 },
        { "profile, no answer", true, 0 }, { "profile, refused", true, 500 } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QList<GalleryImage> one = { record("a", 1) };
        start(one);
        const MyUser before = app->member().myUser;
        if (c.profile) {
            auto sender = Button::create();
            app->gallery().startUploadProfilePic(*sender);
            ASSERT_TRUE(app->alert(QStringLiteral("Profilbilde")));
            app->pressAlertButton(QStringLiteral("Fra bibliotek"));
            QImage picture(300, 300, QImage::Format_RGB32);
            picture.fill(Qt::yellow);
            app->picker().answer(picture);
            app->advance(0.5);
            ASSERT_TRUE(upload());
            EXPECT_EQ(upload()->field(QStringLiteral("picmode")), QStringLiteral("profile"));
            // Before the answer the profile address already points at the new picture, just as a
            // gallery pick already adds a second record; the failure must undo both.
            EXPECT_NE(app->member().myUser.profilePic, before.profilePic);
        } else {
            pickFromSlot(QStringLiteral("gallButton2"));
            ASSERT_TRUE(upload());
            EXPECT_EQ(app->member().myGalleryArray.size(), 2);
        }
        const QString localCopy = app->gallery().currImagePath();
        if (c.status)
            ASSERT_TRUE(app->answer(Endpoint::UploadPhoto, "bildet er for stort", c.status));
        else
            ASSERT_TRUE(app->fail(Endpoint::UploadPhoto));
        app->advance(1);
        EXPECT_EQ(app->alertTitles(), QStringList { QStringLiteral("Opplasting mislyktes") });
        EXPECT_FALSE(app->find(QStringLiteral("bigAIView")));
        // The records in memory and in the store return to their earlier state, while the local
        // copy of the picture is kept.
        EXPECT_EQ(app->member().myGalleryArray, one);
        EXPECT_EQ(storedGallery(), one);
        EXPECT_EQ(app->member().myUser, before);
        const auto stored
            = RecordArchive::decodeUsers(app->prefs().dataValue(keys::myUser).value_or(QByteArray()));
        ASSERT_EQ(stored.size(), 1);
        EXPECT_EQ(stored.first().profilePic, before.profilePic);
        EXPECT_TRUE(QFile::exists(localCopy));
        EXPECT_EQ(captions(),
            QStringList({ "Legg til bilde", "Legg til bilde", "Legg til bilde", "Legg til bilde" }));
    }
}

TEST_F(GalleryScenario, DeletingLeavesMinusOneAndTheNextPictureIsAppended)
{
    start({ record("a", 1), record("b", 2) });
    ASSERT_TRUE(app->tap(QStringLiteral("gallSubButton1")));
    app->pressAlertButton(QStringLiteral("Slett"));
    ASSERT_TRUE(app->alert(QStringLiteral("Slette bilde?")));
    // Deletion asks twice: from the sub-button, then in a confirmation alert.
    app->pressAlertButton(QStringLiteral("Slett bilde"));
    const auto deletion = app->pending(Endpoint::DeleteImage);
    ASSERT_TRUE(deletion);
    EXPECT_EQ(deletion->queryValue(QStringLiteral("imageid")), QStringLiteral("a"));
    // The record leaves memory and the store before the answer, and the index goes to -1 so no
    // slot is selected.
    EXPECT_EQ(app->member().myGalleryArray, QList<GalleryImage>({ record("b", 2) }));
    EXPECT_EQ(storedGallery(), app->member().myGalleryArray);
    EXPECT_EQ(app->gallery().currGalleryIndex(), -1);
    EXPECT_TRUE(app->find(QStringLiteral("deleteSpinner")));

    // Pressing it again does nothing.
    app->gallery().doDeleteGalleryPicture();
    EXPECT_EQ(app->requestCount(Endpoint::DeleteImage), 1);

    // The answer "777" ends the deletion and the spinner goes.
    ASSERT_TRUE(app->answer(Endpoint::DeleteImage, "777"));
    app->advance(1);
    EXPECT_FALSE(app->find(QStringLiteral("deleteSpinner")));

    pickFromSlot(QStringLiteral("gallButton2"));
    ASSERT_TRUE(upload());
    // The new picture's tag is the gallery's new size, 2, the same number record "b" carries, and
    // it is appended after "b".
    EXPECT_EQ(upload()->queryValue(QStringLiteral("tag")), QStringLiteral("2"));
    EXPECT_EQ(app->member().myGalleryArray.size(), 2);
    EXPECT_EQ(app->member().myGalleryArray.first(), record("b", 2));
}

TEST_F(GalleryScenario, FillingShowsOnlyRecordsThatCountAndOnlyTheFirstFour)
{
    GalleryImage placeholder = record("live", 1);
    placeholder.imageURL = QStringLiteral("http://www.vakonett.test");
    // The first record's address is the live site itself, the second has tag 0, and the fifth lies
    // beyond the four slots.
    start({ placeholder, record("zero", 0), record("c", 3), record("d", 4), record("e", 5) });
    app->advance(0.1);
    // The live site's address stands for a missing picture and is not fetched; neither is the fifth.
    QStringList fetched;
    for (const QUrl &url : app->pictures().fetched())
        fetched << url.toString();
    // Only the records with tags 3 and 4 are fetched.
    EXPECT_EQ(fetched, QStringList({ kBase + "/php/images/imagec.jpg", kBase + "/php/images/imaged.jpg" }));
    QImage wide(200, 100, QImage::Format_RGB32);
    wide.fill(Qt::gray);
    app->pictures().answer(QUrl(kBase + "/php/images/imagec.jpg"), wide);
    app->pictures().answer(QUrl(kBase + "/php/images/imaged.jpg"), QImage(5, 5, QImage::Format_RGB32));
    app->advance(0.5);
    // The placeholder's slot shows "Slett" and the tag-0 slot "Legg til bilde", while both fetched
    // slots show "Slett".
    EXPECT_EQ(captions(), QStringList({ "Slett", "Legg til bilde", "Slett", "Slett" }));
    // S is the slot side: the 375 wide view less 50, shared by four slots, so 81.25.
    const double S = (375 - 50) / 4.0;
    const Ref<View> third = app->find(QStringLiteral("galleryPicture3"));
    ASSERT_TRUE(third);
    // The 200 by 100 picture becomes 2S by S, its center at S/2 on each axis.
    EXPECT_EQ(third->frame().size(), QSizeF(2 * S, S));
    EXPECT_EQ(third->frame().center(), QPointF(S / 2, S / 2));
    // The 5 by 5 picture is replaced by the missing-image picture.
    EXPECT_EQ(
        std::static_pointer_cast<ImageView>(app->find(QStringLiteral("galleryPicture4")))->image().name(),
        QStringLiteral("missingimage.png"));
    // A record with tag 0 still holds its slot: touching it offers deletion.
    ASSERT_TRUE(app->tap(QStringLiteral("gallButton2")));
    EXPECT_TRUE(app->alert(QStringLiteral("Bildevalg")));
}

TEST(GallerySlots, PictureSizeInASlot)
{
    // A wide picture keeps its ratio at the given height, 200 by 100 to 160 by 80; the square and
    // tall cases give the sizes listed.
    const struct
    {
        QSizeF picture;
        QSizeF size;
    } cases[]
        = { { { 200, 100 }, { 160, 80 } }, { { 100, 100 }, { 80, 180 } }, { { 300, 400 }, { 80, 135 } } };
    for (const auto &c : cases)
        EXPECT_EQ(GallerySlots::pictureSize(c.picture, 80), c.size);
}

TEST_F(GalleryScenario, TheReminderShowsInTheFirstFourthSixteenthAndThirtyFirstRun)
{
    // The counter starts at 2; this run raises it to 3, which is not a showing run, so no alert
    // appears.
    start({}, 2);
    app->setSection(QStringLiteral("viewMatches"));
    app->gallery().showGalleryImageDialogue();
    EXPECT_TRUE(app->alertTitles().isEmpty());
    EXPECT_EQ(app->prefs().integerValue(keys::galleryImageDialogueCounter), 3);
    // At most once a run.
    app->gallery().showGalleryImageDialogue();
    // A second call in the same run leaves the counter at 3.
    EXPECT_EQ(app->prefs().integerValue(keys::galleryImageDialogueCounter), 3);

    // The restart is a new run; the counter goes to 4 and the reminder shows, here from the
    // profile section.
    app->restart();
    app->advance(1);
    app->setSection(QStringLiteral("profile"));
    app->gallery().showGalleryImageDialogue();
    EXPECT_EQ(app->alertTitles(), QStringList { QStringLiteral("Flere bilder, flere matcher!") });
    EXPECT_EQ(app->alert(QStringLiteral("Flere bilder, flere matcher!"))->buttonTitles(),
        QStringList({ "Avbryt", "Last opp bilder" }));
    EXPECT_EQ(app->prefs().integerValue(keys::galleryImageDialogueCounter), 4);
}

TEST_F(GalleryScenario, TheReminderStaysAwayWithPicturesOutsideVakoMatchOrWithoutAProfile)
{
    // A picture in the gallery, the home section or a member without a profile each keep the
    // reminder away and leave the counter at 0, so such runs are not counted.
    const struct
    {
        const char *name;
        const char *section;
        bool picture;
        bool hasProfile;
    } cases[] = { { "a picture", "viewMatches", true, true }, { "home", "home", false, true },
        { "no profile", "viewMatches", false, false } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        start(c.picture ? QList<GalleryImage> { record("a", 1) } : QList<GalleryImage> {});
        app->setSection(QString::fromLatin1(c.section));
        app->member().myUser.hasProfile = c.hasProfile;
        app->gallery().showGalleryImageDialogue();
        EXPECT_TRUE(app->alertTitles().isEmpty());
        EXPECT_EQ(app->prefs().integerValue(keys::galleryImageDialogueCounter), 0);
    }
}

} // namespace
