// The chat partner's profile: asked for from the chat's top bar, shown over the chat in its own view with
// its picture strip.
#pragma once

#include "app/model/Records.h"
#include "app/profile/PictureStrip.h"
#include "app/shell/ScreenKit.h"
#include "platform/core/Signal.h"
#include "platform/ui/Geometry.h"

namespace vk {

class Button;
class CandidateCards;
class ImageView;
class Label;
class MatchService;
class Navigator;
class PictureCache;
class RunLoop;
class TextView;
class View;
struct MemberLists;
struct Settings;

class PartnerProfile final
{
public:
    PartnerProfile(ScreenKit screen, RunLoop &loop, PictureCache &pictures, const Settings &settings,
        const MemberLists &member, Navigator &navigator, MatchService &service, const CandidateCards &cards);

    // The member closes the profile: the chat under it is in front again.
    Signal<> closing;

    // Requests the chat partner's profile and shows it.
    void showMatchFromChat();
    void setUpProfileView(const SearchMatch &member);
    void closeMatchProfileView(const Ref<View> &button = {});

private:
    void showProfileSuccess(const QString &body);
    // The profile button (pressed, or half a second after the picture shows): the info text and the strip.
    void expandMatchProfile(const Ref<Button> &sender);

    ScreenKit m_screen;
    RunLoop &m_loop;
    const Settings &m_settings;
    const MemberLists &m_member;
    Navigator &m_navigator;
    MatchService &m_service;
    const CandidateCards &m_cards;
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
