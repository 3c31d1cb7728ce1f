// The site pages the side menu offers and the site browser opens.
#include "app/shell/SitePages.h"

#include "app/service/Settings.h"

#include <algorithm>

namespace vk {

namespace {

// Where a page's address starts.
enum class Base {
    MemberSite, // the member site of the current mode
    PublicSite,
    TicketSite,
    DressShop,
};

struct Entry
{
    SitePage page;
    const char *title; // UTF-8
    Base base;
    const char *path;
    bool endsWithMemberId = false;
};

constexpr Entry pages[] = {
    { SitePage::Profile, "Profil", Base::MemberSite, "/profile/view" },
    { SitePage::EditProfile, "Rediger profil", Base::MemberSite, "/profile/edit/", true },
    { SitePage::Messages, "Meldinger", Base::MemberSite, "/message/view" },
    { SitePage::Friends, "Venner", Base::MemberSite, "/friends/index" },
    { SitePage::Vehicles, "Ditt kjøretøy", Base::MemberSite, "/vehicles/index" },
    { SitePage::DressShop, "Vakodressnett", Base::DressShop, "" },
    { SitePage::Bus, "Buss/van", Base::MemberSite, "/vehicles/create" },
    { SitePage::Gathering, "Vakotreff", Base::MemberSite, "/events/index" },
    { SitePage::Tickets, "Kjøp billetter", Base::TicketSite, "" },
    { SitePage::Members, "Medlemmer", Base::MemberSite, "/lists/loggedin" },
    { SitePage::Faq, "FAQ", Base::PublicSite, "/kontakt" },
};

QString baseAddress(Base base, const QString &memberSiteBase, const Settings &settings)
{
    switch (base) {
    case Base::MemberSite:
        return memberSiteBase;
    case Base::PublicSite:
        return settings.publicSiteBase;
    case Base::TicketSite:
        return settings.ticketSiteHome;
    case Base::DressShop:
        return settings.dressShopHome;
    }
    return QString();
}

const Entry &entry(SitePage page)
{
    return *std::find_if(
        std::begin(pages), std::end(pages), [page](const Entry &e) { return e.page == page; });
}

} // namespace

QString SitePages::title(SitePage page)
{
    return QString::fromUtf8(entry(page).title);
}

QString SitePages::address(
    SitePage page, const QString &memberSiteBase, const QString &userID, const Settings &settings)
{
    const Entry &e = entry(page);
    QString address = baseAddress(e.base, memberSiteBase, settings) + QString::fromUtf8(e.path);
    if (e.endsWithMemberId)
        address += userID;
    return address;
}

} // namespace vk
