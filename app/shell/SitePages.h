// The site pages the side menu offers and the site browser opens: one row each, title and address.
#pragma once

#include <QString>

namespace vk {

struct Settings;

enum class SitePage {
    Profile,
    EditProfile,
    Messages,
    Friends,
    Vehicles,
    DressShop,
    Bus,
    Gathering,
    Tickets,
    Members,
    Faq,
};

class SitePages final
{
public:
    // The page's title, in the menu and over the page.
    [[nodiscard]] static QString title(SitePage page);
    // The page's address for the member `userID`; member-site pages lie under `memberSiteBase` (the live or
    // the test site, by mode).
    [[nodiscard]] static QString address(
        SitePage page, const QString &memberSiteBase, const QString &userID, const Settings &settings);
};

} // namespace vk
