// The JSON shapes of the match service's answers about members, matches and pictures.
#pragma once

#include "server/store/MatchRecords.h"
#include "server/store/Member.h"
#include "server/store/PictureInfo.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace vk::server {

class ServerConfig;

class AnswerJson final
{
public:
    explicit AnswerJson(const ServerConfig &config);

    // The sign-in answer: the member's own record with token, matches, gallery and the school list.
    [[nodiscard]] nlohmann::json signIn(const Member &member, const std::string &siteToken,
        const std::vector<MatchSummary> &matches, const std::vector<PictureInfo> &gallery,
        const std::vector<std::string> &schools) const;
    // One match as its member's match list shows it; the poll also carries the unread count.
    [[nodiscard]] nlohmann::json match(const MatchSummary &match, bool withNewMessages) const;
    // One member of the full user list.
    [[nodiscard]] nlohmann::json listedUser(
        const Member &member, const std::vector<std::string> &galleryIds) const;
    // A match's profile as the chat opens it.
    [[nodiscard]] nlohmann::json matchProfile(
        const Member &member, const std::vector<PictureInfo> &gallery) const;
    [[nodiscard]] nlohmann::json schools(const std::vector<std::string> &names) const;

private:
    [[nodiscard]] std::string galleryText(const std::vector<std::string> &ids) const;

    const ServerConfig &m_config;
};

} // namespace vk::server
