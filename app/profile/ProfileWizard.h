// The three-screen set-up wizard of the match profile (introduction, pictures, info) and its slides;
// editing an existing profile runs through its steps 2 and 3.
#pragma once

#include "app/shell/ScreenKit.h"
#include "platform/ui/Geometry.h"

#include <QString>
#include <functional>
#include <memory>

namespace vk {

class Alerts;
class Button;
class CohortPicker;
class Control;
class Gallery;
class Image;
class ImageView;
class InfoStep;
class MatchService;
class Navigator;
class RunLoop;
class SchoolPicker;
class Screen;
class View;
struct MemberLists;
struct Settings;

class ProfileWizard final
{
public:
    // Views of other screens the steps work with. Their owners build them later and keep them in these
    // fields: the profile screen the steps lie in, its search button "SØK" that gives way to the steps, and
    // the tab bar's profile button that editing starts from.
    struct Surroundings
    {
        const Ref<View> &profileView;
        const Ref<Button> &mainSearchButton;
        const Ref<Button> &profileTabButton;
    };

    ProfileWizard(ScreenKit screen, const Screen &display, RunLoop &loop, const Settings &settings,
        MemberLists &member, Navigator &navigator, MatchService &service, Gallery &gallery,
        CohortPicker &cohorts, SchoolPicker &schools, Alerts &alerts, Surroundings surroundings);
    ~ProfileWizard();

    [[nodiscard]] const Ref<View> &setUpView3() const;
    [[nodiscard]] const Ref<Button> &setupProfileCircleButton() const { return m_setupProfileCircleButton; }
    // Step 3.
    [[nodiscard]] InfoStep &infoStep() const { return *m_infoStep; }

    // Builds step 1 into the profile screen, replacing an earlier one.
    void buildStep1(const Ref<View> &profileView);
    void gotoStep2(Control *sender);
    void gotoStep3(Control *sender);
    void goBackToStep1();
    void goBackToStep2();
    // Editing an existing profile starts at step 2 over the match-profile screen.
    void startEditing();
    // Removes step 3 and forgets step 2 once the profile is complete.
    void clearStep3View();
    // The profile screen is gone, and the steps with it.
    void forgetSteps();
    // The profile-picture circle of step 2 shows `picture`, while step 2 exists.
    void showProfilePicture(const Image &picture);

    // The full-width bottom button of the steps ("Neste", "Fullfør").
    [[nodiscard]] Ref<Button> bottomButton(const QString &name, const QString &title) const;
    // A step's screen at x: its background and its title bar.
    [[nodiscard]] Ref<View> stepScreen(
        const QString &name, double x, const QString &title, std::function<void()> back) const;
    // Moves two step screens to new horizontal centres under the keys "pos" and "pos2".
    void slide(const Ref<View> &first, double firstCentreX, double firstDuration, const Ref<View> &second,
        double secondCentreX, double secondDuration, bool easeOut) const;

private:
    void buildStep2();

    ScreenKit m_screen;
    RunLoop &m_loop;
    const Settings &m_settings;
    MemberLists &m_member;
    Navigator &m_navigator;
    MatchService &m_service;
    Gallery &m_gallery;
    Surroundings m_around;
    Ref<View> m_setUpView;
    Ref<View> m_setUpView2;
    Ref<Button> m_setupProfileCircleButton;
    Ref<ImageView> m_setUpProfilePicHolder;
    std::unique_ptr<InfoStep> m_infoStep;
};

} // namespace vk
