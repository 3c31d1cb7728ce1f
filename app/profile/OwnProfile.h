// The member's own profile screen: slides up over the matching view holding either the set-up wizard or
// the match-profile screen, and slides away again.
#pragma once

#include "app/shell/ScreenKit.h"
#include "platform/core/Signal.h"
#include "platform/ui/Geometry.h"

#include <memory>

namespace vk {

class Button;
class CohortPicker;
class Gallery;
class MatchProfileScreen;
class MatchService;
class Navigator;
class Persistence;
class Preferences;
class RunLoop;
class SchoolPicker;
class ScrollView;
class View;
struct MemberLists;
struct Settings;

class OwnProfile final
{
public:
    OwnProfile(ScreenKit screen, RunLoop &loop, Preferences &preferences, const Settings &settings,
        MemberLists &member, Navigator &navigator, Persistence &persistence, MatchService &service,
        Gallery &gallery, CohortPicker &cohorts, SchoolPicker &schools);
    ~OwnProfile();

    // The profile screen opened for a member without a profile: the wizard's first step goes into it.
    Signal<const Ref<View> &> openedWithoutProfile;
    // The profile screen is gone, and whatever lay in it.
    Signal<> cleared;
    // The member pressed the chat bubbles in the title bar.
    Signal<> matchesWanted;
    // The profile screen slides away with no candidates to return to.
    Signal<> closedWithoutCandidates;

    // The profile screen; none while closed.
    [[nodiscard]] const Ref<View> &profileView() const { return m_profileView; }
    [[nodiscard]] const Ref<ScrollView> &profileScroll() const { return m_profileScroll; }
    [[nodiscard]] const Ref<Button> &profChatButton() const { return m_profChatButton; }
    // "SØK" on the main view; none while the match-profile screen is not built.
    [[nodiscard]] const Ref<Button> &mainSearchButton() const;
    [[nodiscard]] MatchProfileScreen &matchProfile() const { return *m_matchProfile; }

    // Opens the profile screen: the match-profile screen with a profile, step 1 of the wizard without.
    void gotoProfile();
    // Builds the match-profile screen (and marks the profile as existing).
    void initProfileView();
    // Slides the profile screen away; it is removed 0.31 s later.
    void closeProfileView();
    // Shows the member's current profile picture in the match-profile screen's header, when it is shown.
    void refreshProfilePicture();
    // After editing: the name line and info text show the new values, the items below follow.
    void refreshAfterEditing();
    // The wizard completed the profile: the match-profile screen shows it, refreshed when it was being
    // edited, built otherwise.
    void showCompletedProfile();

private:
    // Completions of its own requests, loads and timers.
    void clearProfileView();

    void buildProfileView();

    ScreenKit m_screen;
    RunLoop &m_loop;
    MemberLists &m_member;
    Navigator &m_navigator;
    Ref<View> m_profileView;
    Ref<ScrollView> m_profileScroll;
    Ref<Button> m_profChatButton;
    std::unique_ptr<MatchProfileScreen> m_matchProfile;
};

} // namespace vk
