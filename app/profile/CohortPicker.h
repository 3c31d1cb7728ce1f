// The cohort picker: a list sliding up over the screen to choose the member's or the sought cohort.
#pragma once

#include "app/profile/SlidingList.h"

namespace vk {

class Button;
class Navigator;
struct MemberLists;

class CohortPicker final
{
public:
    CohortPicker(ScreenKit screen, MemberLists &member, const Navigator &navigator)
        : m_screen(screen)
        , m_member(member)
        , m_navigator(navigator)
        , m_list(screen, QStringLiteral("kullView"), QStringLiteral("kullTableView"))
    {
    }

    // The picker while it exists (`kullView`) and its list (`kullTableView`).
    [[nodiscard]] const Ref<View> &kullView() const { return m_list.view(); }

    // Opens the picker for `bigKullButton` (the member's cohort) or `smallKullButton` (the sought one).
    void showVakoKull(Button &sender);
    // Slides the picker away.
    void closeVakoKull(Button *sender);

private:
    void choose(int row);

    ScreenKit m_screen;
    MemberLists &m_member;
    const Navigator &m_navigator;
    SlidingList m_list;
    WeakRef<Button> m_sender;
};

} // namespace vk
