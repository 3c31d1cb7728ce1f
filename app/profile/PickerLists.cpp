// The cohort and school lists the pickers choose from.
#include "app/profile/PickerLists.h"

#include "app/service/FieldLimits.h"
#include "app/service/JsonFields.h"
#include "app/shell/Navigator.h"

#include <QJsonArray>

namespace vk {

bool PickerLists::isSetUp(const Navigator &nav)
{
    // True in either section; any other section gives false.
    return nav.isIn(Section::EditProfile) || nav.isIn(Section::ProfileSetup3);
}

QString PickerLists::vakoKull(const QString &entry)
{
    return QStringLiteral("Vako %1").arg(entry);
}

void PickerLists::setSchools(MemberLists &member, const QStringList &names)
{
    // Names start at index 1 here and at index 2 in the search list; names [A, B] give [Velg
    // skole, A, B] and [Alle skoler, Alle utenom min skole, A, B].
    member.setupSchoolArray = QStringList { QStringLiteral("Velg skole") } + names;
    member.schoolArray
        = QStringList { QStringLiteral("Alle skoler"), QStringLiteral("Alle utenom min skole") } + names;
}

QStringList PickerLists::schoolNames(const QJsonValue &schools)
{
    QStringList names;
    // An absent value gives an empty list, which leaves only the fixed entries after setSchools.
    if (!json::present(schools))
        return names;
    const qsizetype most = limits::maxCount(QLatin1String("schools"));
    for (const QJsonValue &school : schools.toArray()) {
        // Elements past the limit are dropped, not rejected.
        if (names.size() == most)
            break;
        names << limits::text(school, QLatin1String("name"));
    }
    return names;
}

} // namespace vk
