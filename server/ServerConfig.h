// The settings the server shares with the app (one JSON file): site addresses, app credentials, push keys.
#pragma once

#include "server/sites/SiteAddress.h"

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vk::server {

enum class Site {
    MatchService,
    MemberSiteLive,
    MemberSiteTest,
    PublicSite,
    TicketSite,
    ServiceShop,
    DressShop,
    PushBackend
};
inline constexpr std::array allSites { Site::MatchService, Site::MemberSiteLive, Site::MemberSiteTest,
    Site::PublicSite, Site::TicketSite, Site::ServiceShop, Site::DressShop, Site::PushBackend };

class ServerConfig final
{
public:
    [[nodiscard]] static std::optional<ServerConfig> load(
        const std::filesystem::path &file, std::string &error);
    [[nodiscard]] static std::optional<ServerConfig> parse(std::string_view json, std::string &error);

    // The same settings with every port moved by offset: the server listens there and presents those
    // addresses.
    [[nodiscard]] ServerConfig withPortOffset(int offset) const;

    // The address a site is presented under, as the config writes it (a home address keeps its slash).
    [[nodiscard]] const SiteAddress &address(Site site) const
    {
        return m_addresses[static_cast<std::size_t>(site)];
    }
    [[nodiscard]] const std::string &matchServiceBase() const { return address(Site::MatchService).text(); }
    // The live member site's base address; as a picture address it means "no picture".
    [[nodiscard]] const std::string &memberSiteLiveBase() const
    {
        return address(Site::MemberSiteLive).text();
    }
    [[nodiscard]] const std::string &publicSiteBase() const { return m_publicSiteBase.text(); }
    [[nodiscard]] std::string pictureAddress(const std::string &pictureId) const
    {
        return matchServiceBase() + "/php/images/image" + pictureId + ".jpg";
    }
    // A member's picture address, or the no-picture address when there is none.
    [[nodiscard]] std::string profilePictureAddress(const std::optional<std::string> &pictureId) const
    {
        return pictureId ? pictureAddress(*pictureId) : memberSiteLiveBase();
    }

    [[nodiscard]] const std::string &appApiUser() const { return m_appApiUser; }
    [[nodiscard]] const std::string &appApiPassword() const { return m_appApiPassword; }
    [[nodiscard]] const std::string &pushApplicationId() const { return m_pushApplicationId; }
    [[nodiscard]] const std::string &pushClientKey() const { return m_pushClientKey; }
    [[nodiscard]] const std::string &analyticsKey() const { return m_analyticsKey; }
    // The address of the operator's own proxy (nginx on the same machine, say), whose X-Real-IP header names
    // the client; empty when the server faces its clients itself.
    [[nodiscard]] const std::string &trustedProxy() const { return m_trustedProxy; }
    [[nodiscard]] const std::string &demoMemberEmail() const { return m_demoMemberEmail; }
    [[nodiscard]] const std::string &demoMemberPassword() const { return m_demoMemberPassword; }
    // A second demo member who can sign in (two apps chatting with each other); empty when not configured.
    [[nodiscard]] const std::string &demoMember2Email() const { return m_demoMember2Email; }
    [[nodiscard]] const std::string &demoMember2Password() const { return m_demoMember2Password; }

private:
    std::array<SiteAddress, allSites.size()> m_addresses;
    SiteAddress m_publicSiteBase;
    std::string m_appApiUser;
    std::string m_appApiPassword;
    std::string m_pushApplicationId;
    std::string m_pushClientKey;
    std::string m_analyticsKey;
    std::string m_trustedProxy;
    std::string m_demoMemberEmail;
    std::string m_demoMemberPassword;
    std::string m_demoMember2Email;
    std::string m_demoMember2Password;
};

} // namespace vk::server
