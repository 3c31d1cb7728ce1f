// The member site's pages: what each path shows a signed-in member, and which pages need no session.
#pragma once

#include "server/store/Member.h"

#include <optional>
#include <string>

namespace vk::server {

class MatchStore;
class MemberStore;
class SessionStore;

class MemberPages final
{
public:
    struct Page
    {
        std::string name; // also the first part of the title
        std::string body; // HTML
        bool needsSession = true;
    };

    MemberPages(MemberStore &members, MatchStore &matches, SessionStore &sessions);

    // The page at path; member is none when no one is signed in. None when the site has no such page.
    [[nodiscard]] std::optional<Page> page(const std::string &path, const std::optional<Member> &member);
    // The sign-in form, returning to next afterwards; formToken goes back with it.
    [[nodiscard]] static std::string signInForm(
        const std::string &next, const std::string &formToken, const std::string &error);

private:
    [[nodiscard]] std::string profile(const Member &member);
    [[nodiscard]] std::string memberList();
    [[nodiscard]] std::string messages(const Member &member);
    [[nodiscard]] std::string friends(const Member &member);
    [[nodiscard]] std::string online();
    [[nodiscard]] std::string editProfile(const Member &member, const std::string &id);

    MemberStore &m_members;
    MatchStore &m_matches;
    SessionStore &m_sessions;
};

} // namespace vk::server
