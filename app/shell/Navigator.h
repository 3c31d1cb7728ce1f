// Where the member is: the section the main screen shows, the matching section's view mode, the selected
// tab, and the section reopened at the next start.
#pragma once

#include "platform/core/Signal.h"

#include <QString>
#include <functional>
#include <optional>

namespace vk {

class Preferences;

enum class Section {
    Home, // the news page
    VakoService, // the web sections of the tab bar
    VakoDress,
    Music,
    VakoMatch, // the cards and the searching screen
    Profile, // the member's own match profile
    ProfileSetup1, // the profile wizard's steps
    ProfileSetup2,
    ProfileSetup3,
    EditProfile,
    Matches, // "Mine Matcher"
    ChatFromMatch, // the chat opened from the match screen
    ChatFromMatches, // the chat opened from "Mine Matcher"
    MatchProfile, // a match's profile
    RecruitHistory, // the list of recruited friends
};

// What the matching section shows of a candidate.
enum class ViewMode {
    None,
    Match, // the cards
    Profile, // a card's full profile
    MatchProfile, // a match's profile
};

enum class Tab { Home, Heart, VakoService, VakoDress, Music, Recruit };

// The sections the next start reopens, as the preferences keep them.
enum class StoredSection { Home, VakoMatch, VakoService, VakoDress, Recruiting, Music };

class Navigator final
{
public:
    explicit Navigator(Preferences &prefs)
        : m_prefs(prefs)
    {
    }

    [[nodiscard]] Section section() const { return m_section; }
    [[nodiscard]] bool isIn(Section section) const { return m_section == section; }
    void setSection(Section section);
    [[nodiscard]] ViewMode viewMode() const { return m_viewMode; }
    void setViewMode(ViewMode mode) { m_viewMode = mode; }

    // Selects one tab of the tab bar (the others not).
    void selectTab(Tab tab);
    // The tab bar's owner draws the choice.
    std::function<void(Tab)> drawSelectedTab;

    // The section the next start reopens. Sections without a way back at start are stored as home.
    void storeLastSection(StoredSection section);
    void storeLastSection(Section section);
    [[nodiscard]] std::optional<StoredSection> lastSection() const;

    // The section changed.
    Signal<Section> changed;

private:
    Preferences &m_prefs;
    Section m_section = Section::Home;
    ViewMode m_viewMode = ViewMode::None;
};

} // namespace vk
