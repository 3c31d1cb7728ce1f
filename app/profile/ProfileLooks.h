// The few looks the profile screens share: centred captions, round pictures, choice buttons.
#pragma once

#include "platform/text/Font.h"
#include "platform/ui/Geometry.h"

#include <QColor>
#include <QString>
#include <vector>

namespace vk {
class Button;
class ImageView;
class Label;
class MatchService;
class TextView;
class Toolkit;
} // namespace vk

namespace vk::looks {

// A dark grey caption across `width`, 30 high, its top at y.
[[nodiscard]] Ref<Label> centredLabel(const QString &text, double y, double width, const Font &font);
// The soft white glow that keeps a name or a details line readable over a picture.
void setWhiteGlow(const Ref<Label> &label, double radius);
// A full profile's info text: centred, read-only, untouchable, faded out until the profile opens.
[[nodiscard]] Ref<TextView> profileInfoText(const QRectF &frame, const QString &text);
// A circular, aspect-filled picture without border.
[[nodiscard]] Ref<ImageView> circularPicture(const QRectF &frame);
// A blue full-width choice button with a disclosure arrow at its right end (cohort, school).
[[nodiscard]] Ref<Button> disclosureButton(Toolkit &kit, const QRectF &frame, const Font &font);
// A grey choice button with a white title that springs when pressed (gender).
[[nodiscard]] Ref<Button> choiceButton(
    Toolkit &kit, const QRectF &frame, const QString &name, const QString &title, double fontSize);
// The profile-picture circle: "profilepiccircle.png" at half size with the round picture inset 5 points,
// which `holder` receives.
[[nodiscard]] Ref<Button> profilePictureCircle(Toolkit &kit, const QPointF &origin, Ref<ImageView> &holder);
// Shows the member's profile picture (`address`) in the views: the missing-picture image for the member
// site's placeholder (`liveBase`), otherwise the picture from the download cache (named by its address)
// when it arrives.
void showProfilePicture(Toolkit &kit, MatchService &service, const QString &address, const QString &liveBase,
    const std::vector<Ref<ImageView>> &views);
// Marks one of two choice buttons as chosen: blue and selected; the other grey and unselected.
void choose(Button &chosen, Button &other);

} // namespace vk::looks
