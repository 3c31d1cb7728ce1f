// The chat partner's profile: asked for from the chat's top bar, shown over the chat in its own view with
// its picture strip.
#pragma once

#include "app/model/Records.h"
#include "app/profile/PictureStrip.h"
#include "platform/ui/Geometry.h"

namespace vk {

class Button;
class ImageView;
class Label;
class TextView;
class View;
class ViewController;

class PartnerProfile final
{
public:
    explicit PartnerProfile(ViewController &vc);

    // Requests the chat partner's profile and shows it.
    void showMatchFromChat();
    void setUpProfileView(const SearchMatch &member);
    void closeMatchProfileView(const Ref<View> &button = {});

private:
    void showProfileSuccess(const QString &body);
    // The profile button (pressed, or half a second after the picture shows): the info text and the strip.
    void expandMatchProfile(const Ref<Button> &sender);

    ViewController &m_vc;
    PictureStrip m_strip;
    SearchMatch m_currProfMatch;
    Ref<View> m_matchProfileView;
    Ref<ImageView> m_matchProfilePic;
    Ref<Label> m_profNameLabel;
    Ref<Label> m_profDetLabel;
    Ref<Button> m_matchProfButton;
    Ref<TextView> m_infoText;
};

} // namespace vk
