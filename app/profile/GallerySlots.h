// The four gallery slots of the wizard's picture step: the gallery area, the slot buttons, their caption
// buttons and the add-picture button under them, and how they are filled from the member's gallery.
#pragma once

#include "app/model/Records.h"
#include "platform/ui/Geometry.h"

#include <QImage>
#include <array>
#include <functional>
#include <optional>

namespace vk {

class ActivityIndicator;
class Button;
class MatchService;
class RunLoop;
class Toolkit;
class View;
struct ScreenState;

class GallerySlots final
{
public:
    static constexpr int kSlotCount = 4;
    // Picture views placed by a fill are tagged above this.
    static constexpr int kPictureTagBase = 100000;

    GallerySlots(
        Toolkit &kit, const ScreenState &screen, MatchService &service, QString memberSiteBase, RunLoop &loop)
        : m_kit(kit)
        , m_screen(screen)
        , m_service(service)
        , m_memberSiteBase(std::move(memberSiteBase))
        , m_loop(loop)
    {
    }

    [[nodiscard]] bool exists() const { return bool(m_pictureScrollView); }
    [[nodiscard]] double slotSide() const;

    // Builds the area into `step2`, the slots' top at `top`; a slot, caption or the add button calls
    // onTouch with itself.
    void build(View &step2, double top, std::function<void(Button &)> onTouch);
    void forget();

    // Removes the pictures and shows every slot empty ("Legg til bilde", the camera placeholder).
    void clear();
    // Sets every slot's background to the camera placeholder.
    void showPlaceholders();
    // Fills the slots from `gallery`: each shown record's picture is fetched and fades in when it arrives.
    void populate(const QList<GalleryImage> &gallery);
    // Brings the area to the front and moves the add button down by the area's height, out of sight.
    void moveAddPhotoButton();
    // Moves the add button back under the slot row (the gallery became empty again).
    void resetAddPhotoButton();
    // Moves the add button down out of the area, which clips it, and out of touch's way.
    void hideAddPhotoButton(bool animated);

    // A small grey spinner in the middle of the area while a deletion is under way.
    void startDeleteSpinner();
    void endDeleteSpinner();

    // The size a picture of `picture` size takes in a slot of side S.
    [[nodiscard]] static QSizeF pictureSize(const QSizeF &picture, double side);

private:
    Ref<Button> makeButton(
        const QRectF &frame, const QString &name, int tag, std::function<void(Button &)> onTouch);
    void placePicture(int index, int generation, std::optional<QImage> picture);

    Toolkit &m_kit;
    const ScreenState &m_screen;
    MatchService &m_service;
    QString m_memberSiteBase;
    RunLoop &m_loop;
    WeakRef<View> m_step2;
    Ref<View> m_pictureScrollView;
    std::array<Ref<Button>, kSlotCount> m_gallButtons;
    std::array<Ref<Button>, kSlotCount> m_gallSubButtons;
    Ref<Button> m_addPhotoButton;
    Ref<ActivityIndicator> m_deleteSpinner;
    // Raised by every fill, so pictures arriving for an earlier fill are dropped.
    int m_generation = 0;
};

} // namespace vk
