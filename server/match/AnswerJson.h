// The JSON shapes of the match service's answers about members, matches and pictures, written as text.
#pragma once

#include "server/store/MatchRecords.h"
#include "server/store/Member.h"
#include "server/store/PictureInfo.h"

#include <string>
#include <vector>

namespace vk::server {

class JsonText;
class ServerConfig;

class AnswerJson final
{
public:
    explicit AnswerJson(const ServerConfig &config);

    // The sign-in answer: the member's own record with token, matches, gallery and the school list.
    [[nodiscard]] std::string signIn(const Member &member, const std::string &siteToken,
        const std::vector<MatchSummary> &matches, const std::vector<PictureInfo> &gallery,
        const std::vector<std::string> &schools) const;
    // A member's match list as the poll reads it, each match with its unread count.
    [[nodiscard]] std::string matches(const std::vector<MatchSummary> &matches) const;
    // A conversation's lines, the texts in their escaped form.
    [[nodiscard]] std::string conversation(const std::vector<ChatLine> &lines) const;
    // One member of the full user list.
    [[nodiscard]] std::string listedUser(
        const Member &member, const std::vector<std::string> &galleryIds) const;
    // A match's profile as the chat opens it.
    [[nodiscard]] std::string matchProfile(
        const Member &member, const std::vector<PictureInfo> &gallery) const;
    [[nodiscard]] std::string schools(const std::vector<std::string> &names) const;

private:
    void writeMatch(JsonText &out, const MatchSummary &match, bool withNewMessages) const;
    static void writeSchoolList(JsonText &out, const std::vector<std::string> &names);
    [[nodiscard]] std::string galleryText(const std::vector<std::string> &ids) const;

    const ServerConfig &m_config;
};

} // namespace vk::server
