// The cohort picker: a list sliding up over the screen to choose the member's or the sought cohort.
#pragma once

#include "app/profile/SlidingList.h"

namespace vk {

class Button;
class ViewController;

class CohortPicker final
{
public:
    explicit CohortPicker(ViewController &vc)
        : m_vc(vc)
        , m_list(vc, QStringLiteral("kullView"), QStringLiteral("kullTableView"))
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

    ViewController &m_vc;
    SlidingList m_list;
    WeakRef<Button> m_sender;
};

} // namespace vk
