// The cohort and school lists the pickers choose from: which one a picker shows, their tags, their content.
#pragma once

#include "app/model/MemberLists.h"
#include "app/shell/Navigator.h"

#include <QJsonValue>

namespace vk {

class PickerLists final
{
public:
    // List tags telling a picker was opened by the search preferences (otherwise 0, the set-up use).
    static constexpr int kSearchKullTag = 1001;
    static constexpr int kSearchSchoolTag = 1002;
    // The search school list has its two "all" entries and at least four schools: no download needed.
    static constexpr int kEnoughSchoolEntries = 6;

    // True while the wizard's info step (or editing) is on screen: the pickers show the set-up lists.
    [[nodiscard]] static bool isSetUp(const Navigator &nav);
    // "Vako 2017" for the year "2017".
    [[nodiscard]] static QString vakoKull(const QString &entry);
    // Both school lists rebuilt from the names in the service's order (neither sorted nor de-duplicated).
    static void setSchools(MemberLists &member, const QStringList &names);
    // The "name" of each element of a "schools" answer value (absent, null and empty give none).
    [[nodiscard]] static QStringList schoolNames(const QJsonValue &schools);
};

} // namespace vk
