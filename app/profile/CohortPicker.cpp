// The cohort picker.
#include "app/profile/CohortPicker.h"

#include "app/model/MemberLists.h"
#include "app/profile/PickerLists.h"
#include "app/shell/Toolkit.h"
#include "platform/ui/Button.h"
#include "platform/ui/TableView.h"

#include <algorithm>

namespace vk {

void CohortPicker::showVakoKull(Button &sender)
{
    // Ends any text editing on the screen before the list is built and shown.
    m_screen.root->endEditing();
    m_screen.kit.buttonReleaseAnim(sender.ref());
    // Kept weakly so that choose() can retitle the button; if the button is gone by then, the
    // choice is still stored but no title is set.
    m_sender = std::static_pointer_cast<Button>(sender.ref());
    m_list.build(QStringLiteral("Velg vakokull"), [this](Button *b) { closeVakoKull(b); });
    const MemberLists &s = m_member;
    // The table's tag is what choose() reads to tell the sought cohort from the member's own one.
    const int tag = sender.name() == QLatin1String("smallKullButton") ? PickerLists::kSearchKullTag : 0;
    const QStringList &rows = PickerLists::isSetUp(m_navigator) ? s.setupKullArray : s.kullArray;
    // The button shows the choice now: the entry itself, or as "Vako <year>" in the profile.
    const QString shown = sender.title();
    // Matches the button title either as the raw entry or in its vakoKull form; with no match, for
    // example an empty title, the list opens with -1 and no row chosen.
    const auto current = std::find_if(rows.begin(), rows.end(),
        [&shown](const QString &row) { return row == shown || PickerLists::vakoKull(row) == shown; });
    m_list.show(tag, rows, current == rows.end() ? -1 : int(current - rows.begin()),
        [this](int row) { choose(row); });
}

void CohortPicker::closeVakoKull(Button *sender)
{
    m_list.close(sender);
}

void CohortPicker::choose(int row)
{
    MemberLists &s = m_member;
    const Ref<Button> sender = m_sender.lock();
    // The tag set in showVakoKull decides which list the row indexes: kullArray for a search,
    // setupKullArray for the member.
    if (m_list.table()->tag() == PickerLists::kSearchKullTag) {
        s.hasUpdatedSearchPrefs = true;
        // QStringList::value gives an empty string for a row outside the list rather than failing.
        s.searchKull = s.kullArray.value(row);
        if (sender)
            sender->setTitle(s.searchKull);
    } else {
        s.myUser.vakoKull = PickerLists::vakoKull(s.setupKullArray.value(row));
        if (sender)
            sender->setTitle(s.myUser.vakoKull);
    }
    // Closes with no sender, since the close comes from a row choice and not from a button.
    closeVakoKull(nullptr);
}

} // namespace vk
