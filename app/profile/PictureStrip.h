// A member's pictures as a strip of pages over their profile picture, with page dots; a card's full
// profile and a match's profile each show one.
#pragma once

#include "platform/ui/Geometry.h"

#include <QImage>
#include <QString>

namespace vk {

class AnimationChanges;
class ImageView;
class PictureCache;
class RunLoop;
class ScrollView;
class Toolkit;
class View;
struct ScreenState;

class PictureStrip final
{
public:
    PictureStrip(Toolkit &kit, PictureCache &pictures, RunLoop &loop, const ScreenState &screen)
        : m_kit(kit)
        , m_pictures(pictures)
        , m_loop(loop)
        , m_screen(screen)
    {
    }

    // Lays the strip over `picture` in `container`: the profile picture first, then each address of the
    // comma-separated `pictures` list, downloaded as the strip is shown.
    void show(const Ref<View> &container, const Ref<ImageView> &picture, const QString &pictures);
    // Takes the strip away; downloads still under way are dropped when they land.
    void remove();
    // Fades the strip and its dots out as part of an animation.
    void fadeOut(AnimationChanges &changes) const;
    // The page in view, from 0.
    [[nodiscard]] int currentPage() const;

private:
    // Shows a downloaded picture on its page; a null picture shows the missing-picture image.
    void place(const Ref<ImageView> &holder, const QImage &image, quint64 strip);
    // The page dots over the foot of the strip, one per picture, the current page's white.
    void addPageDots(View &container, int pages, double stripBottom);
    void showCurrentPage();

    Toolkit &m_kit;
    PictureCache &m_pictures;
    RunLoop &m_loop;
    const ScreenState &m_screen;
    Ref<ScrollView> m_scroll;
    Ref<View> m_pages;
    quint64 m_strip = 0; // which strip a picture download belongs to
};

} // namespace vk
