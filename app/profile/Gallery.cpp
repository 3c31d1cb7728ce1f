// The picture gallery and its uploads.
#include "app/profile/Gallery.h"

#include "app/model/MemberLists.h"
#include "app/model/Persistence.h"
#include "app/model/PreferenceKeys.h"
#include "app/service/MatchService.h"
#include "app/service/Settings.h"
#include "app/shell/Alerts.h"
#include "app/shell/BusyOverlay.h"
#include "app/shell/Navigator.h"
#include "app/shell/Toolkit.h"
#include "platform/Platform.h"
#include "platform/core/RunLoop.h"
#include "platform/devices/PhotoAlbum.h"
#include "platform/devices/PicturePicker.h"
#include "platform/services/Analytics.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcGallery, "vk.gallery")

namespace vk {

Gallery::Gallery(Platform &platform, ScreenKit screen, const Settings &settings, MemberLists &member,
    const Navigator &navigator, Persistence &persistence, MatchService &service, BusyOverlay &busy,
    Alerts &alerts)
    : m_platform(platform)
    , m_screen(screen)
    , m_settings(settings)
    , m_member(member)
    , m_navigator(navigator)
    , m_persistence(persistence)
    , m_service(service)
    , m_busy(busy)
    , m_alerts(alerts)
    , m_slots(screen.kit, screen.screen, service, settings.memberSiteLiveBase, platform.runLoop)
{
}

namespace {
const QString kProfile = QStringLiteral("profile");
const QString kGallery = QStringLiteral("gallery");

// The runs of the reminder's check in which it is shown.
bool isReminderCount(int counter)
{
    // The counter is raised at most once per Gallery (see showGalleryImageDialogue), so the
    // reminder appears on the 1st, 4th, 16th and 31st check counted that way.
    return counter == 0 || counter == 3 || counter == 15 || counter == 30;
}
} // namespace

void Gallery::buildSlots(View &step2, float top)
{
    m_slots.build(step2, top, [this](Button &b) { startUploadGalleryPic(b); });
    // A gallery that already has pictures starts with the add button moved away, unanimated.
    if (!m_member.myGalleryArray.isEmpty())
        m_slots.hideAddPhotoButton(false);
}

void Gallery::forgetSlots()
{
    m_slots.forget();
}

void Gallery::populateGallery()
{
    m_slots.populate(m_member.myGalleryArray);
}

void Gallery::showSourceAlert(const QString &title, const QString &message)
{
    // The camera is offered only where there is one.
    QList<AlertButton> sources;
    // "Fra bibliotek" is always offered; "Fra kamera" only when the picker reports a camera.
    if (m_platform.picker.isCameraAvailable())
        sources.append({ QStringLiteral("Fra kamera"), [this] { openCamera(); } });
    sources.append({ QStringLiteral("Fra bibliotek"), [this] { openLibrary(); } });
    m_alerts.show(title, message, QStringLiteral("Avbryt"), sources);
}

void Gallery::startUploadProfilePic(Button &sender)
{
    // Set before the alert so that didFinishPicking can capture which kind of picture the pick is
    // for.
    m_addPicMode = kProfile;
    showSourceAlert(QStringLiteral("Profilbilde"), QStringLiteral("Last opp profilbilde"));
    m_screen.kit.buttonReleaseAnim(sender.ref());
}

void Gallery::startUploadGalleryPic(Button &sender)
{
    m_addPicMode = kGallery;
    const QList<GalleryImage> &gallery = m_member.myGalleryArray;
    const int k = sender.tag();
    // A slot whose index is inside the gallery holds a picture, so it offers deletion; an empty
    // slot or the add button (tag 0 on an empty gallery) asks for a source. Example: 2 pictures,
    // slot tag 3 gives an upload.
    if (!gallery.isEmpty() && k <= gallery.size() - 1) {
        // Remembered for the delete confirmation; if the alert is cancelled it stays set, which
        // addPicToGallery does not rely on for gallery pictures.
        m_currGalleryIndex = k;
        m_alerts.show(QStringLiteral("Bildevalg"), QStringLiteral("Slette bilde?"), QStringLiteral("Avbryt"),
            { { QStringLiteral("Slett"), [this] { confirmDeleteGalleryPicture(); } } });
    } else {
        showSourceAlert(QStringLiteral("Bildegalleri"), QStringLiteral("Last opp galleribilder"));
    }
    m_screen.kit.buttonReleaseAnim(sender.ref());
}

void Gallery::openCamera()
{
    m_pickerMode = QStringLiteral("cameraImage");
    PicturePicker &picker = m_platform.picker;
    // openCamera is public, so it checks for a camera itself instead of relying on the alert
    // having offered one.
    if (!picker.isCameraAvailable()) {
        m_alerts.show(QStringLiteral("Kamera"), QStringLiteral("Fant ikke noe kamera på denne enheten."),
            QStringLiteral("OK"));
        return;
    }
    // The weak token makes the callback do nothing once the gallery is destroyed; an empty
    // optional, a cancelled pick, is ignored too.
    picker.takePhoto([this, alive = WeakRef<bool>(m_alive)](std::optional<QImage> picked) {
        if (alive.lock() && picked)
            didFinishPicking(*picked, true);
    });
}

void Gallery::openLibrary()
{
    m_pickerMode = QStringLiteral("libraryImage");
    m_platform.picker.pickFromLibrary([this, alive = WeakRef<bool>(m_alive)](std::optional<QImage> picked) {
        if (alive.lock() && picked)
            didFinishPicking(*picked, false);
    });
}

void Gallery::didFinishPicking(const QImage &picked, bool fromCamera)
{
    // Shrinking, encoding and writing a camera-sized picture take long: that happens off the main
    // thread, and the result comes back before anything else of the pick is done.
    const QString id = PicturePipeline::newUUID();
    // Copied now so that the completion uses the mode of this pick, whatever m_addPicMode holds
    // when the background work ends.
    const QString mode = m_addPicMode;
    const QString documents = m_platform.documentsDir;
    // Only camera pictures are handed to the album; a null album skips saving.
    PhotoAlbum *album = fromCamera ? &m_platform.album : nullptr;
    // The first lambda produces the prepared picture; the second gets that result and carries on
    // the pick.
    m_platform.runLoop.background<std::optional<PreparedPicture>>(
        [picked, id, documents, album] {
            // A camera picture is also kept in the album, at the display's two pixels per point: its
            // half-size redraw has the picked picture's own pixel size.
            if (album)
                album->save(picked);
            return PicturePipeline::prepare(picked, id, documents);
        },
        [this, mode, alive = WeakRef<bool>(m_alive)](std::optional<PreparedPicture> prepared) {
            if (!alive.lock())
                return;
            // An empty result means preparing or writing the picture failed: nothing is recorded
            // and no upload starts.
            if (!prepared) {
                m_alerts.show(QStringLiteral("Bildet ble ikke lagret"),
                    QStringLiteral("Bildet kunne ikke lagres på telefonen. Prøv igjen."),
                    QStringLiteral("OK"));
                return;
            }
            m_unid = prepared->id;
            m_currImagePath = prepared->path;
            // The picture is copied into the delayed call, which again checks that the gallery
            // still lives before adding it.
            m_platform.runLoop.after(0.5, [this, picture = *prepared, mode, alive = WeakRef<bool>(m_alive)] {
                if (alive.lock())
                    addPicToGallery(picture, mode);
            });
        });
}

void Gallery::addPicToGallery(const PreparedPicture &picture, const QString &mode)
{
    MemberLists &s = m_member;
    // Filled before any record changes, so that uploadFailed can restore the previous index and
    // profile address.
    Upload upload;
    upload.id = picture.id;
    upload.mode = mode;
    upload.previousIndex = m_currGalleryIndex;
    upload.previousProfilePic = s.myUser.profilePic;
    // The address the picture will have on the service, built from the same id the upload sends.
    const QString address = m_service.url(Endpoint::ImageFile, { picture.id });

    if (mode == kProfile) {
        m_platform.analytics.track(QStringLiteral("Uploaded profile picture"));
        profilePictureReplaced(Image::fromImage(picture.shown));
    } else {
        m_platform.analytics.track(QStringLiteral("Uploaded gallery picture"));
        // A picked gallery picture always comes from an empty slot or the add button, so it is added:
        // an index left by touching a filled slot and cancelling must not make it replace that picture.
        const int n = int(s.myGalleryArray.size());
        GalleryImage record;
        record.imageID = picture.id;
        record.imageURL = address;
        // myTag is 1-based: with 2 pictures already, the new record gets index 2 and myTag 3, and
        // the upload is tagged 3; populate skips records with myTag 0 or less.
        record.myTag = n + 1;
        m_currGalleryIndex = n;
        s.myGalleryArray.append(record);
        // The first picture in an empty gallery sends the add button away, animated.
        if (n == 0)
            m_slots.moveAddPhotoButton();
        m_persistence.saveMyGalleryArray();
    }

    m_busy.showBigAI(QStringLiteral("Laster opp..."));

    // The profile address is recorded and saved before the service answers; uploadFailed puts the
    // previous one back.
    if (mode == kProfile) {
        s.myUser.profilePic = address;
        s.myUserArray = { s.myUser };
        m_persistence.saveLoginInfo();
    }

    // The query tag is m_currGalleryIndex + 1; for a profile picture that is whatever index is
    // left, for example -1 after a deletion gives 0.
    m_service.send(
        Endpoint::UploadPhoto, uploadCall(picture, s.myUser.userID, mode, m_currGalleryIndex + 1),
        [this, upload, alive = WeakRef<bool>(m_alive)](const HttpResponse &response) {
            if (alive.lock())
                uploadSuccess(response, upload);
        },
        [this, upload, alive = WeakRef<bool>(m_alive)](const HttpError &error) {
            if (alive.lock())
                uploadFailed(upload, error.message);
        });
}

MatchService::Call Gallery::uploadCall(
    const PreparedPicture &picture, const QString &userID, const QString &mode, int tag)
{
    MatchService::Call call;
    // The id goes twice, as userfile and imageid, with picmode telling the service whether it is a
    // profile or a gallery picture.
    call.args = { tag };
    call.fields = { { QStringLiteral("userfile"), picture.id }, { QStringLiteral("userid"), userID },
        { QStringLiteral("imageid"), picture.id }, { QStringLiteral("picmode"), mode } };
    // The file part shares the userfile name and carries the JPEG bytes prepared off the main
    // thread.
    call.file = HttpFilePart { QStringLiteral("userfile"), PicturePipeline::fileName(picture.id),
        QByteArrayLiteral("image/jpeg"), picture.uploadJpeg };
    return call;
}

void Gallery::uploadSuccess(const HttpResponse &response, const Upload &upload)
{
    // An error status means the service refused the picture: it has not got it.
    if (response.status >= 400) {
        // A refused picture is undone exactly like a transport failure, with the status and body
        // in the log.
        uploadFailed(upload, QStringLiteral("status %1: %2").arg(response.status).arg(response.text()));
        return;
    }
    qCInfo(lcGallery).noquote() << "upload answered:" << response.text();
    // Repopulating fetches every slot's picture again, the new one included, from its service
    // address.
    populateGallery();
    m_busy.hideBigAI();
    if (upload.mode == kProfile)
        profilePictureSettled();
}

void Gallery::uploadFailed(const Upload &upload, const QString &why)
{
    qCWarning(lcGallery).noquote() << "upload failed:" << why;
    m_busy.hideBigAI();
    // The records go back to what they were: the service never got the picture. The local copy stays.
    MemberLists &s = m_member;
    if (upload.mode == kProfile) {
        // The address is restored only if it still names this upload, so a later upload that
        // replaced it is left alone.
        if (s.myUser.profilePic == m_service.url(Endpoint::ImageFile, { upload.id })) {
            s.myUser.profilePic = upload.previousProfilePic;
            s.myUserArray = { s.myUser };
            m_persistence.saveLoginInfo();
        }
        // Emits both the previous picture and the settled signal, so the screens drop the failed
        // one.
        reloadProfilePicture();
    } else {
        // Found by id rather than by index, so it still removes the right record if the gallery
        // changed in between.
        const auto added = std::find_if(s.myGalleryArray.begin(), s.myGalleryArray.end(),
            [&](const GalleryImage &image) { return image.imageID == upload.id; });
        if (added != s.myGalleryArray.end()) {
            s.myGalleryArray.erase(added);
            m_persistence.saveMyGalleryArray();
        }
        m_currGalleryIndex = upload.previousIndex;
        populateGallery();
    }
    m_alerts.show(QStringLiteral("Opplasting mislyktes"),
        QStringLiteral("Bildet ble ikke lastet opp. Sjekk internettilkoblingen din og prøv igjen."),
        QStringLiteral("OK"));
}

void Gallery::reloadProfilePicture()
{
    const QString address = m_member.myUser.profilePic;
    // An address equal to the site's base holds no picture file, so the missing-picture image is
    // shown without a fetch.
    if (address == m_settings.memberSiteLiveBase) {
        profilePictureReplaced(m_screen.kit.image(QStringLiteral("missingimage.png")));
    } else {
        m_service.fetchPicture(
            address, [this, alive = WeakRef<bool>(m_alive)](std::optional<QImage> picture) {
                if (alive.lock() && picture)
                    profilePictureReplaced(Image::fromImage(*picture));
            });
    }
    // Emitted at once, before the fetch above answers.
    profilePictureSettled();
}

void Gallery::confirmDeleteGalleryPicture()
{
    m_alerts.show(QStringLiteral("Slette bilde?"),
        QStringLiteral("Er du sikker på at du vil slette bildet? Dette kan ikke angres."),
        QStringLiteral("Avbryt"),
        { { QStringLiteral("Slett bilde"), [this] { doDeleteGalleryPicture(); } } });
}

void Gallery::doDeleteGalleryPicture()
{
    MemberLists &s = m_member;
    // After a deletion the index is -1, so a repeated confirmation does nothing; an index past the
    // end does nothing too.
    if (m_currGalleryIndex < 0 || m_currGalleryIndex >= s.myGalleryArray.size())
        return;
    m_slots.showPlaceholders();
    // The record leaves the gallery and is saved before the service answers; a failed deletion
    // only stops the spinner and does not put it back.
    const GalleryImage record = s.myGalleryArray.takeAt(m_currGalleryIndex);
    m_service.send(
        Endpoint::DeleteImage, { record.imageID },
        [this, alive = WeakRef<bool>(m_alive)](const HttpResponse &response) {
            if (alive.lock())
                deleteImageSuccess(response);
        },
        [this, alive = WeakRef<bool>(m_alive)](const HttpError &error) {
            if (alive.lock())
                deleteImageFailed(error);
        });
    m_persistence.saveMyGalleryArray();
    // Nothing is selected after a deletion, which is what the guard above tests for.
    m_currGalleryIndex = -1;
    m_slots.startDeleteSpinner();
}

void Gallery::deleteImageSuccess(const HttpResponse &response)
{
    qCInfo(lcGallery).noquote() << "deletion answered:" << response.text();
    m_slots.endDeleteSpinner();
    // With pictures left the slots are filled again; an emptied gallery clears them and brings the
    // add button back.
    if (!m_member.myGalleryArray.isEmpty())
        populateGallery();
    else {
        m_slots.clear();
        m_slots.resetAddPhotoButton();
    }
}

void Gallery::deleteImageFailed(const HttpError &error)
{
    qCWarning(lcGallery).noquote() << "deletion failed:" << error.message;
    m_slots.endDeleteSpinner();
}

void Gallery::showGalleryImageDialogue()
{
    MemberLists &s = m_member;
    const Navigator &nav = m_navigator;
    // The reminder is for a member with a profile, no gallery pictures, and in the VakoMatch or
    // Profile section.
    const bool inVakoMatch = nav.isIn(Section::VakoMatch) || nav.isIn(Section::Profile);
    if (!inVakoMatch || !s.myGalleryArray.isEmpty() || !s.myUser.hasProfile)
        return;
    // The count is tested before it is raised: a stored 2 shows nothing now and becomes 3, so the
    // next Gallery shows it.
    if (isReminderCount(s.galleryImageDialogueCounter)) {
        m_alerts.show(QStringLiteral("Flere bilder, flere matcher!"),
            QStringLiteral("Visste du at ved å laste opp flere bilder til galleriet ditt øker sjansene "
                           "for å bli matchet med andre? Last opp nå for å bli matchet med flere!"),
            QStringLiteral("Avbryt"),
            { { QStringLiteral("Last opp bilder"), [this] { morePicturesWanted(); } } });
    }
    // Raised and persisted once per Gallery object, however often the check runs.
    if (!m_hasIncrementedGIDCounter) {
        m_hasIncrementedGIDCounter = true;
        ++s.galleryImageDialogueCounter;
        m_persistence.setInteger(keys::galleryImageDialogueCounter, s.galleryImageDialogueCounter);
    }
}

} // namespace vk
