// Step 3 of the profile wizard: info text, age, nickname, gender, cohort and school, the checks before the
// profile is complete, and the Lukk key that closes the numeric keypad.
#pragma once

#include "app/shell/ScreenKit.h"
#include "platform/core/Signal.h"
#include "platform/ui/Geometry.h"

#include <QString>

namespace vk {

class Alerts;
class Button;
class CohortPicker;
class Control;
class Navigator;
class ProfileWizard;
class RunLoop;
class SchoolPicker;
class Screen;
class ScrollView;
class TextField;
class TextView;
class View;
struct MemberLists;
struct MyUser;

class InfoStep final
{
public:
    InfoStep(ProfileWizard &wizard, ScreenKit screen, const Screen &display, RunLoop &loop,
        MemberLists &member, Navigator &navigator, const Ref<Button> &mainSearchButton, CohortPicker &cohorts,
        SchoolPicker &schools, Alerts &alerts)
        : m_wizard(wizard)
        , m_screen(screen)
        , m_display(display)
        , m_loop(loop)
        , m_member(member)
        , m_navigator(navigator)
        , m_mainSearchButton(mainSearchButton)
        , m_cohorts(cohorts)
        , m_schools(schools)
        , m_alerts(alerts)
    {
    }

    // The member pressed "Fullfør", before the entries are checked.
    Signal<> completePressed;
    // The member completed the profile; `previous` is the profile as it was before.
    Signal<const MyUser &> completed;

    // The text the info view shows until the member writes one.
    static inline const QString placeholder = QStringLiteral("kort info om deg selv");

    [[nodiscard]] const Ref<View> &setUpView3() const { return m_setUpView3; }
    [[nodiscard]] const Ref<TextView> &setupInfoTextView() const { return m_setupInfoTextView; }
    [[nodiscard]] const Ref<TextField> &ageText() const { return m_ageText; }
    [[nodiscard]] const Ref<TextField> &displayNameText() const { return m_displayNameText; }
    [[nodiscard]] const Ref<Button> &keyboardDoneButton() const { return m_keyboardDoneButton; }

    // Builds step 3 at x = 2·W, filled from the member record.
    [[nodiscard]] const Ref<View> &build();
    // Removes step 3 (and the Lukk key) and forgets it.
    void clear();

    void setGender(Button &sender);
    // Checks age and nickname; a complete profile is sent and the match-profile screen shown.
    void completeProfile(Control &sender);

    // The age the member typed: its leading integer (0 without digits) and its decimal value.
    [[nodiscard]] static int integerValue(const QString &text);
    [[nodiscard]] static double decimalValue(const QString &text);
    // Whether the match service takes the info text: at most 4,000 characters, and sent in the address of
    // the profile update, whose escaped form must leave room for the other fields.
    [[nodiscard]] static bool fitsTheService(const QString &infoText);
    static constexpr qsizetype maxInfoCharacters = 4000;
    static constexpr qsizetype maxInfoEscapedBytes = 6000;

private:
    void buildTexts(double W);
    void buildChoices(double W, double top);
    [[nodiscard]] Ref<TextField> makeField(const QRectF &frame, const QString &placeholder);
    // The first failed check's alert; false when the entries are accepted.
    bool refuseEntries(const QString &nickname, const QString &age);
    void finishCompletion();
    // The Lukk key for the numeric keypad, added when the age field takes the focus.
    void keyboardWillShow2();
    void removeDoneButton();

    ProfileWizard &m_wizard;
    ScreenKit m_screen;
    const Screen &m_display;
    RunLoop &m_loop;
    MemberLists &m_member;
    Navigator &m_navigator;
    // "SØK" of the profile screen, which its owner builds later and keeps here.
    const Ref<Button> &m_mainSearchButton;
    CohortPicker &m_cohorts;
    SchoolPicker &m_schools;
    Alerts &m_alerts;
    Ref<View> m_setUpView3;
    Ref<ScrollView> m_scroll;
    Ref<TextView> m_setupInfoTextView;
    Ref<TextField> m_ageText;
    Ref<TextField> m_displayNameText;
    Ref<Button> m_bigBoyButton;
    Ref<Button> m_bigGirlButton;
    Ref<Button> m_bigKullButton;
    Ref<Button> m_bigSchoolButton;
    Ref<Button> m_keyboardDoneButton;
    bool m_endEditingAfterChange = false;
};

} // namespace vk
