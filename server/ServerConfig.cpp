// The settings the server shares with the app (one JSON file): site addresses, app credentials, push keys.
#include "server/ServerConfig.h"

#include "server/http/ClientAddress.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <set>
#include <sstream>

namespace vk::server {

namespace {

// The keys are in allSites order: parse stores the i-th key's address at index i, and address()
// indexes by the Site value. The static_assert checks only that the counts match, not the order.
constexpr std::array siteKeys { "matchServiceBase", "memberSiteLiveBase", "memberSiteTestBase",
    "publicSiteHome", "ticketSiteHome", "serviceShopHome", "dressShopHome", "pushBackendBase" };
static_assert(siteKeys.size() == allSites.size());

// A missing or null key yields nothing plus an error when it is required, and an empty text when
// it is not. A present value that is not a string fails in both cases.
std::optional<std::string> readText(
    const nlohmann::json &json, const char *key, bool required, std::string &error)
{
    const auto it = json.find(key);
    if (it == json.end() || it->is_null()) {
        if (required)
            error = std::string("the config has no \"") + key + "\"";
        return required ? std::nullopt : std::optional<std::string>(std::string {});
    }
    if (!it->is_string()) {
        error = std::string("\"") + key + "\" must be a text";
        return std::nullopt;
    }
    return it->get<std::string>();
}

} // namespace

std::optional<ServerConfig> ServerConfig::load(const std::filesystem::path &file, std::string &error)
{
    // Binary mode passes the file's bytes to the parser unchanged.
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot read the config file " + file.string();
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return parse(text.str(), error);
}

std::optional<ServerConfig> ServerConfig::parse(std::string_view text, std::string &error)
{
    // Parsing without exceptions yields a discarded value for malformed JSON; that value is not an
    // object, so it ends in the same error.
    const auto json = nlohmann::json::parse(text, nullptr, false);
    if (!json.is_object()) {
        error = "the config is not a JSON object";
        return std::nullopt;
    }
    ServerConfig config;
    std::set<int> ports;
    for (std::size_t i = 0; i < siteKeys.size(); ++i) {
        const auto value = readText(json, siteKeys[i], true, error);
        if (!value)
            return std::nullopt;
        const auto address = SiteAddress::parse(*value);
        if (!address) {
            error = std::string("\"") + siteKeys[i] + "\" is not an http://host:port address";
            return std::nullopt;
        }
        // No two sites may share a port, checked before any offset: e.g. two keys both on :8080
        // fail at the second one.
        if (!ports.insert(address->port()).second) {
            error = std::string("\"") + siteKeys[i] + "\" shares its port with another site";
            return std::nullopt;
        }
        config.m_addresses[i] = *address;
    }
    const auto publicBase = readText(json, "publicSiteBase", true, error);
    if (!publicBase)
        return std::nullopt;
    const auto base = SiteAddress::parse(*publicBase);
    // Only the port is compared: publicSiteBase must parse and use the public site home's port,
    // while host and path are not checked.
    if (!base || base->port() != config.address(Site::PublicSite).port()) {
        error = "\"publicSiteBase\" must be the public site's address";
        return std::nullopt;
    }
    config.m_publicSiteBase = *base;

    const std::pair<const char *, std::string *> required[] = {
        { "appApiUser", &config.m_appApiUser },
        { "appApiPassword", &config.m_appApiPassword },
        { "pushApplicationId", &config.m_pushApplicationId },
        { "pushClientKey", &config.m_pushClientKey },
    };
    for (const auto &[key, field] : required) {
        const auto value = readText(json, key, true, error);
        if (!value)
            return std::nullopt;
        // Required credentials must also be non-empty, unlike the optional texts below.
        if (value->empty()) {
            error = std::string("\"") + key + "\" is empty";
            return std::nullopt;
        }
        *field = *value;
    }
    const std::pair<const char *, std::string *> optional[] = {
        { "analyticsKey", &config.m_analyticsKey },
        { "trustedProxy", &config.m_trustedProxy },
        { "demoMemberEmail", &config.m_demoMemberEmail },
        { "demoMemberPassword", &config.m_demoMemberPassword },
        { "demoMember2Email", &config.m_demoMember2Email },
        { "demoMember2Password", &config.m_demoMember2Password },
    };
    // An optional key that is missing or null leaves its field empty; this loop fails only on a
    // value that is not a string.
    for (const auto &[key, field] : optional) {
        const auto value = readText(json, key, false, error);
        if (!value)
            return std::nullopt;
        *field = *value;
    }
    // An empty trustedProxy means there is no proxy; otherwise it must be one IP address as
    // ClientAddress::isIpAddress judges it.
    if (!config.m_trustedProxy.empty() && !ClientAddress::isIpAddress(config.m_trustedProxy)) {
        error = "\"trustedProxy\" must be one IP address";
        return std::nullopt;
    }
    return config;
}

// Copies every setting and moves each site address and the public base by the same offset; e.g. an
// offset of 100 turns port 8080 into 8180. Non-address settings stay as they are.
ServerConfig ServerConfig::withPortOffset(int offset) const
{
    ServerConfig config = *this;
    for (auto &address : config.m_addresses)
        address = address.shifted(offset);
    config.m_publicSiteBase = m_publicSiteBase.shifted(offset);
    return config;
}

} // namespace vk::server
