// The picture rule of a match's picture.
#include "app/chat/MatchPicture.h"

#include "app/matching/CandidateSearch.h"
#include "app/service/MatchService.h"
#include "app/shell/Toolkit.h"
#include "platform/animation/Animator.h"
#include "platform/ui/ImageView.h"

namespace vk {

namespace {
constexpr double kMinimumWidth = 10;
const QString kMissing = QStringLiteral("missingimage.png");
} // namespace

void MatchPicture::load(
    const Ref<ImageView> &view, const QString &address, Use use, std::function<void()> settled)
{
    Toolkit &kit = m_kit;
    // The view is held weakly, so a view destroyed before the fetch answers is skipped. The
    // fade-in runs only on a view that still exists.
    auto show = [&kit, weak = WeakRef<ImageView>(view)](const Image &image) {
        if (const Ref<ImageView> v = weak.lock()) {
            v->setImage(image);
            kit.animator().animate(0.3, [&](AnimationChanges &c) { c.setAlpha(v, 1); });
        }
    };
    // The placeholder path shows the missing picture and calls `settled` at once, before
    // returning.
    if (CandidateSearch::isPlaceholderPicture(address, m_memberSiteBase)) {
        show(kit.image(kMissing));
        if (settled)
            settled();
        return;
    }
    m_service.fetchPicture(address, [&kit, show, use, settled](std::optional<QImage> picture) {
        // ChatHeader shows any decoded picture and nothing on failure. Grid and Banner need a
        // width of at least 10: an 8-wide picture shows the missing image for both. A failed fetch
        // shows it only for Banner, while a Grid picture stays at alpha 0.
        if (use == Use::ChatHeader) {
            if (picture)
                show(Image::fromImage(*picture));
        } else if (picture && picture->width() >= kMinimumWidth) {
            show(Image::fromImage(*picture));
        } else if (picture || use == Use::Banner) {
            show(kit.image(kMissing));
        }
        // `settled` runs after every branch, including those that show nothing.
        if (settled)
            settled();
    });
}

} // namespace vk
