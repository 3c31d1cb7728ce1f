// The picture gallery and its uploads: the four slots of the wizard's picture step, the source alerts,
// the picked picture's way to the match service, deletion and the add-pictures reminder.
#pragma once

#include "app/model/Records.h"
#include "app/profile/GallerySlots.h"
#include "app/profile/PicturePipeline.h"
#include "app/service/MatchService.h"
#include "app/shell/ScreenKit.h"
#include "platform/core/Signal.h"

#include <memory>
#include <optional>

namespace vk {

class Alerts;
class BusyOverlay;
class Button;
class Image;
class Navigator;
class Persistence;
class View;
struct HttpError;
struct HttpResponse;
struct MemberLists;
struct Platform;
struct Settings;

class Gallery final
{
public:
    Gallery(Platform &platform, ScreenKit screen, const Settings &settings, MemberLists &member,
        const Navigator &navigator, Persistence &persistence, MatchService &service, BusyOverlay &busy,
        Alerts &alerts);

    // The profile picture to show changed: a picked one, or the previous one back after a failed upload.
    Signal<const Image &> profilePictureReplaced;
    // The member's profile picture address is settled (uploaded, or the previous one back after a failed
    // upload): the screens that show it load it again.
    Signal<> profilePictureSettled;
    // "Last opp bilder" on the add-pictures reminder: the member wants to add pictures.
    Signal<> morePicturesWanted;

    // The index in the gallery of the picture being worked on; −1 after a deletion.
    [[nodiscard]] int currGalleryIndex() const { return m_currGalleryIndex; }
    [[nodiscard]] const QString &currImagePath() const { return m_currImagePath; }

    // Builds the gallery area, the four slots with their captions and the add-picture button into the
    // wizard's picture step, the slots' top at `top`.
    void buildSlots(View &step2, float top);
    // Lets go of the slots when the picture step is forgotten.
    void forgetSlots();
    // Fills the slots from the member's gallery.
    void populateGallery();

    // Asks for the source of a new profile picture.
    void startUploadProfilePic(Button &sender);
    // Asks for the source of a new gallery picture, or offers to delete the slot's picture.
    void startUploadGalleryPic(Button &sender);
    // Takes a picture with the camera.
    void openCamera();
    // Picks a picture from the library.
    void openLibrary();
    // Asks before deleting a gallery picture.
    void confirmDeleteGalleryPicture();
    // Deletes the chosen gallery picture.
    void doDeleteGalleryPicture();
    // The add-pictures reminder for members with an empty gallery.
    void showGalleryImageDialogue();

    // The picture upload: query tag, the four text parts in their order, then the JPEG file part.
    [[nodiscard]] static MatchService::Call uploadCall(
        const PreparedPicture &picture, const QString &userID, const QString &mode, int tag);

private:
    // What an upload under way changed, so that a failed one can be undone.
    struct Upload
    {
        QString id;
        QString mode;
        int previousIndex = 0;
        QString previousProfilePic;
    };

    void showSourceAlert(const QString &title, const QString &message);
    void didFinishPicking(const QImage &picked, bool fromCamera);
    void addPicToGallery(const PreparedPicture &picture, const QString &mode);
    void uploadSuccess(const HttpResponse &response, const Upload &upload);
    void uploadFailed(const Upload &upload, const QString &why);
    void deleteImageSuccess(const HttpResponse &response);
    void deleteImageFailed(const HttpError &error);
    // The wizard's and the profile screen's pictures show the member's profile picture address again.
    void reloadProfilePicture();

    Platform &m_platform;
    ScreenKit m_screen;
    const Settings &m_settings;
    MemberLists &m_member;
    const Navigator &m_navigator;
    Persistence &m_persistence;
    MatchService &m_service;
    BusyOverlay &m_busy;
    Alerts &m_alerts;
    GallerySlots m_slots;
    QString m_addPicMode;
    QString m_pickerMode;
    QString m_unid;
    QString m_currImagePath;
    int m_currGalleryIndex = 0;
    bool m_hasIncrementedGIDCounter = false;
    // Work handed to other threads reports back only while the gallery lives.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace vk
