// The JSON shapes of the match service's answers about members, matches and pictures.
#include "server/match/AnswerJson.h"

#include "server/ServerConfig.h"
#include "server/http/Encoding.h"

namespace vk::server {

namespace {

nlohmann::json optionalNumber(const std::optional<double> &value)
{
    return value ? nlohmann::json(*value) : nlohmann::json(nullptr);
}

nlohmann::json optionalText(const std::optional<std::string> &value)
{
    return value ? nlohmann::json(*value) : nlohmann::json(nullptr);
}

} // namespace

AnswerJson::AnswerJson(const ServerConfig &config)
    : m_config(config)
{
}

nlohmann::json AnswerJson::signIn(const Member &member, const std::string &siteToken,
    const std::vector<MatchSummary> &matches, const std::vector<PictureInfo> &gallery,
    const std::vector<std::string> &schoolNames) const
{
    auto matchList = nlohmann::json::array();
    for (const auto &entry : matches)
        matchList.push_back(match(entry, false));
    auto images = nlohmann::json::array();
    for (const auto &picture : gallery) {
        images.push_back({ { "imageID", picture.id }, { "imageURL", m_config.pictureAddress(picture.id) },
            { "caption", picture.caption }, { "tag", picture.tag } });
    }
    return {
        { "myToken", siteToken },
        { "matches", matchList },
        { "images", images },
        { "schools", schools(schoolNames)["schools"] },
        { "userID", std::to_string(member.id) },
        // The app checks this against the member site's e-mail address, so it carries the address.
        { "username", member.email },
        { "displayname", member.displayName },
        { "age", member.age },
        { "sex", member.sex },
        { "infotext", member.infoText },
        { "profilepic", m_config.profilePictureAddress(member.profilePicture) },
        { "vakokull", optionalText(member.vakoKull) },
        { "phone", member.phone },
        { "lat", optionalNumber(member.lat) },
        { "lon", optionalNumber(member.lon) },
        // The app reads the school with its escapes decoded as ISO-8859-1.
        { "school",
            member.school ? nlohmann::json(Encoding::percentEncodeLatin1(*member.school))
                          : nlohmann::json(nullptr) },
        { "hasprofile", member.hasProfile },
    };
}

nlohmann::json AnswerJson::match(const MatchSummary &match, bool withNewMessages) const
{
    nlohmann::json entry {
        { "matchID", std::to_string(match.id) },
        { "userID", std::to_string(match.otherId) },
        { "userID1", std::to_string(match.user1) },
        { "userID2", std::to_string(match.user2) },
        { "profilepic", m_config.profilePictureAddress(match.otherPicture) },
        { "displayname", match.otherDisplayName },
        { "counter", match.messageCount },
    };
    if (withNewMessages)
        entry["newmessages"] = match.unread;
    return entry;
}

nlohmann::json AnswerJson::listedUser(const Member &member, const std::vector<std::string> &galleryIds) const
{
    return {
        { "randId", member.randId },
        { "userId", std::to_string(member.id) },
        // The site user name, not the e-mail address: this list goes to every member.
        { "userName", member.username },
        { "displayName", member.displayName },
        { "age", member.age },
        { "sex", member.sex },
        { "infoText", member.infoText },
        { "profilePic", m_config.profilePictureAddress(member.profilePicture) },
        { "lat", optionalNumber(member.lat) },
        { "lon", optionalNumber(member.lon) },
        { "school", member.school.value_or("") },
        { "vakoKull", member.vakoKull.value_or("") },
        // A device's installation id would let anyone read its notifications; no member needs another's.
        { "deviceToken", "" },
        { "pictures", galleryText(galleryIds) },
    };
}

nlohmann::json AnswerJson::matchProfile(const Member &member, const std::vector<PictureInfo> &gallery) const
{
    std::vector<std::string> ids;
    for (const auto &picture : gallery)
        ids.push_back(picture.id);
    return { { "userInfo",
        nlohmann::json::array({ {
            { "userID", std::to_string(member.id) },
            { "displayName", member.displayName },
            { "profilePic", m_config.profilePictureAddress(member.profilePicture) },
            { "infoText", member.infoText },
            { "images", galleryText(ids) },
            { "age", member.age },
            { "lat", optionalNumber(member.lat) },
            { "lon", optionalNumber(member.lon) },
        } }) } };
}

nlohmann::json AnswerJson::schools(const std::vector<std::string> &names) const
{
    auto list = nlohmann::json::array();
    for (const auto &name : names)
        list.push_back({ { "name", name } });
    return { { "schools", list } };
}

std::string AnswerJson::galleryText(const std::vector<std::string> &ids) const
{
    std::string text;
    for (const auto &id : ids) {
        if (!text.empty())
            text += ",";
        text += m_config.pictureAddress(id);
    }
    return text;
}

} // namespace vk::server
