// The navigator.
#include "app/shell/Navigator.h"

#include "app/model/PreferenceKeys.h"
#include "platform/storage/Preferences.h"

#include <array>
#include <utility>

namespace vk {

namespace {
// The stored names, as earlier versions of the app wrote them.
constexpr std::array<std::pair<StoredSection, const char *>, 6> kStoredNames { {
    { StoredSection::Home, "home" },
    { StoredSection::VakoMatch, "vakomatch" },
    { StoredSection::VakoService, "vakoservice" },
    { StoredSection::VakoDress, "vakodress" },
    { StoredSection::Recruiting, "verving" },
    { StoredSection::Music, "musikk" },
} };
} // namespace

void Navigator::setSection(Section section)
{
    // Setting the current section again emits nothing, so listeners see only real changes.
    if (m_section == section)
        return;
    m_section = section;
    changed(section);
}

void Navigator::selectTab(Tab tab)
{
    // Drawing is left to whoever set drawSelectedTab; without it set, the call does nothing.
    if (drawSelectedTab)
        drawSelectedTab(tab);
}

void Navigator::storeLastSection(StoredSection section)
{
    // Each section appears once in the table, so at most one name is written; the flush below runs
    // anyway.
    for (const auto &[stored, name] : kStoredNames) {
        if (stored == section)
            m_prefs.setText(keys::lastSection, QString::fromLatin1(name));
    }
    // Written at once, as every preference the app sets: the process may end at any moment.
    m_prefs.flush();
}

void Navigator::storeLastSection(Section section)
{
    // Home and every value not listed are stored as "home", so this overload never stores
    // recruiting.
    switch (section) {
    case Section::VakoMatch:
        storeLastSection(StoredSection::VakoMatch);
        return;
    case Section::VakoService:
        storeLastSection(StoredSection::VakoService);
        return;
    case Section::VakoDress:
        storeLastSection(StoredSection::VakoDress);
        return;
    case Section::Music:
        storeLastSection(StoredSection::Music);
        return;
    default:
        storeLastSection(StoredSection::Home);
        return;
    }
}

std::optional<StoredSection> Navigator::lastSection() const
{
    // A missing key reads as empty text, which matches no stored name.
    const QString stored = m_prefs.textValue(keys::lastSection).value_or(QString());
    for (const auto &[section, name] : kStoredNames) {
        // The comparison is exact and case-sensitive, so "Home" finds nothing and yields none.
        if (stored == QLatin1String(name))
            return section;
    }
    return std::nullopt;
}

} // namespace vk
