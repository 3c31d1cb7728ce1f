// The match-profile screen inside the profile screen: the member's picture, name line and info text, the
// ways into editing, the search preferences and the search button "SØK".
#pragma once

#include "app/shell/ScreenKit.h"
#include "platform/core/Signal.h"
#include "platform/ui/Geometry.h"

#include <QString>
#include <vector>

namespace vk {

class Button;
class CohortPicker;
class Gallery;
class ImageView;
class Label;
class MatchService;
class Persistence;
class Preferences;
class SchoolPicker;
class ScrollView;
class Slider;
class TextView;
class View;
struct MemberLists;
struct Settings;

class MatchProfileScreen final
{
public:
    MatchProfileScreen(ScreenKit screen, Preferences &preferences, const Settings &settings,
        MemberLists &member, Persistence &persistence, MatchService &service, Gallery &gallery,
        CohortPicker &cohorts, SchoolPicker &schools)
        : m_screen(screen)
        , m_preferences(preferences)
        , m_settings(settings)
        , m_member(member)
        , m_persistence(persistence)
        , m_service(service)
        , m_gallery(gallery)
        , m_cohorts(cohorts)
        , m_schools(schools)
    {
    }

    // The member touched the header: they want to edit their pictures.
    Signal<> picturesEditWanted;
    // The member pressed the edit symbol under the info text.
    Signal<> editWanted;
    // The member pressed "SØK".
    Signal<Button &> searchPressed;

    // The scroll area's content is never shorter than this.
    static constexpr double kContentHeight = 740;

    [[nodiscard]] const Ref<Button> &mainSearchButton() const { return m_mainSearchButton; }
    [[nodiscard]] const Ref<TextView> &infoTextView() const { return m_infoTextView; }
    [[nodiscard]] const Ref<Slider> &avstandSlider() const { return m_avstandSlider; }
    [[nodiscard]] const Ref<Label> &avstandValueLabel() const { return m_avstandValueLabel; }

    // Builds the screen into the profile screen's scroll area, replacing an earlier one.
    void build(const Ref<ScrollView> &scroll);
    // Forgets the screen and removes "SØK" from the main view.
    void clear();
    // Loads the member's picture into the circle and the blurred header.
    void loadProfilePicture();
    void refreshAfterEditing();

    // The distance slider's action: shows, stores and applies its value.
    void updateSearchDistance(Slider &slider);
    // The gender buttons' action.
    void setSearchGender(Button &sender);
    // "Alle" from 200 on (no limit), otherwise the rounded kilometres.
    [[nodiscard]] static QString distanceText(double km);

private:
    void buildHeader(double W);
    void buildAboutMe(double W);
    void buildSearchPreferences(double W, double top);
    void buildDistanceRow(double W, double top);
    void buildGenderRow(double W, double top);
    // A caption with a blue choice button 40 points below its top (cohort, school).
    [[nodiscard]] Ref<Button> choiceRow(double W, double top, const QString &caption, const QString &name);
    void buildSearchButton(double W);
    // Places the edit symbol and button under the info text, and the items below them after those.
    void layoutBelowInfoText();
    Ref<Label> caption(const QRectF &frame, const QString &text, double size);

    ScreenKit m_screen;
    Preferences &m_preferences;
    const Settings &m_settings;
    MemberLists &m_member;
    Persistence &m_persistence;
    MatchService &m_service;
    Gallery &m_gallery;
    CohortPicker &m_cohorts;
    SchoolPicker &m_schools;
    Ref<ScrollView> m_scroll;
    Ref<ImageView> m_profBack;
    Ref<Button> m_smallProfilePicButton;
    Ref<ImageView> m_smallProfilePicHolder;
    Ref<Label> m_nameLine;
    Ref<TextView> m_infoTextView;
    Ref<ImageView> m_editImage;
    Ref<Button> m_editProfileButton;
    Ref<ImageView> m_sep;
    // The search preferences under the separator, moved together when the info text changes height.
    std::vector<Ref<View>> m_preferenceViews;
    Ref<Slider> m_avstandSlider;
    Ref<Label> m_avstandValueLabel;
    Ref<Button> m_smallBoyButton;
    Ref<Button> m_smallGirlButton;
    Ref<Button> m_smallKullButton;
    Ref<Button> m_smallSchoolButton;
    Ref<Button> m_mainSearchButton;
};

} // namespace vk
