// The JSON shapes of the match service's answers about members, matches and pictures, written as text.
// JsonText keeps an object's members in the order written: each answer writes its keys sorted bytewise, the
// order the app has always received them in.
#include "server/match/AnswerJson.h"

#include "server/ServerConfig.h"
#include "server/common/Encoding.h"
#include "server/http/EscapedText.h"
#include "server/http/JsonText.h"

#include <cmath>

namespace vk::server {

namespace {

// A coordinate to two decimals: about a kilometre, enough for the cards' whole kilometres, and no member's
// exact position goes to every other member.
std::optional<double> roughPosition(const std::optional<double> &value)
{
    return value ? std::optional<double>(std::round(*value * 100) / 100) : std::nullopt;
}

} // namespace

AnswerJson::AnswerJson(const ServerConfig &config)
    : m_config(config)
{
}

std::string AnswerJson::signIn(const Member &member, const std::string &siteToken,
    const std::vector<MatchSummary> &matches, const std::vector<PictureInfo> &gallery,
    const std::vector<std::string> &schoolNames) const
{
    JsonText out(1024 + 256 * matches.size());
    out.beginObject().field("age", member.age).field("displayname", member.displayName);
    out.field("hasprofile", member.hasProfile).key("images").beginArray();
    for (const auto &picture : gallery) {
        out.beginObject()
            .field("caption", picture.caption)
            .field("imageID", picture.id)
            .field("imageURL", m_config.pictureAddress(picture.id))
            .field("tag", picture.tag)
            .endObject();
    }
    out.endArray().field("infotext", member.infoText).field("lat", member.lat).field("lon", member.lon);
    out.key("matches").beginArray();
    for (const auto &entry : matches)
        writeMatch(out, entry, false);
    out.endArray()
        .field("myToken", siteToken)
        .field("phone", member.phone)
        .field("profilepic", m_config.profilePictureAddress(member.profilePicture));
    // The app reads the school with its escapes decoded as ISO-8859-1.
    if (member.school)
        out.field("school", Encoding::percentEncodeLatin1(*member.school));
    else
        out.field("school", nullptr);
    out.key("schools");
    writeSchoolList(out, schoolNames);
    // The app checks "username" against the member site's e-mail address, so it carries the address.
    out.field("sex", member.sex)
        .field("userID", std::to_string(member.id))
        .field("username", member.email)
        .field("vakokull", member.vakoKull)
        .endObject();
    return out.take();
}

std::string AnswerJson::matches(const std::vector<MatchSummary> &matches) const
{
    JsonText out(256 * matches.size() + 2);
    out.beginArray();
    for (const auto &match : matches)
        writeMatch(out, match, true);
    out.endArray();
    return out.take();
}

void AnswerJson::writeMatch(JsonText &out, const MatchSummary &match, bool withNewMessages) const
{
    out.beginObject().field("counter", match.messageCount).field("displayname", match.otherDisplayName);
    out.field("matchID", std::to_string(match.id));
    // The poll also carries the unread count.
    if (withNewMessages)
        out.field("newmessages", match.unread);
    out.field("profilepic", m_config.profilePictureAddress(match.otherPicture))
        .field("userID", std::to_string(match.otherId))
        .field("userID1", std::to_string(match.user1))
        .field("userID2", std::to_string(match.user2))
        .endObject();
}

std::string AnswerJson::conversation(const std::vector<ChatLine> &lines) const
{
    JsonText out(96 * lines.size() + 2);
    out.beginArray();
    for (const auto &line : lines) {
        out.beginObject()
            .field("counter", line.counter)
            .field("fromID", std::to_string(line.fromId))
            .field("message", EscapedText::encode(line.text))
            .field("toID", std::to_string(line.toId))
            .endObject();
    }
    out.endArray();
    return out.take();
}

std::string AnswerJson::listedUser(const Member &member, const std::vector<std::string> &galleryIds) const
{
    JsonText out(512);
    out.beginObject()
        .field("age", member.age)
        // A device's installation id would let anyone read its notifications; no member needs another's.
        .field("deviceToken", "")
        .field("displayName", member.displayName)
        .field("infoText", member.infoText)
        .field("lat", roughPosition(member.lat))
        .field("lon", roughPosition(member.lon))
        .field("pictures", galleryText(galleryIds))
        .field("profilePic", m_config.profilePictureAddress(member.profilePicture))
        .field("randId", member.randId)
        .field("school", member.school.value_or(""))
        .field("sex", member.sex)
        .field("userId", std::to_string(member.id))
        // The site user name, not the e-mail address: this list goes to every member.
        .field("userName", member.username)
        .field("vakoKull", member.vakoKull.value_or(""))
        .endObject();
    return out.take();
}

std::string AnswerJson::matchProfile(const Member &member, const std::vector<PictureInfo> &gallery) const
{
    std::vector<std::string> ids;
    for (const auto &picture : gallery)
        ids.push_back(picture.id);
    JsonText out(512);
    out.beginObject().key("userInfo").beginArray();
    out.beginObject()
        .field("age", member.age)
        .field("displayName", member.displayName)
        .field("images", galleryText(ids))
        .field("infoText", member.infoText)
        .field("lat", roughPosition(member.lat))
        .field("lon", roughPosition(member.lon))
        .field("profilePic", m_config.profilePictureAddress(member.profilePicture))
        .field("userID", std::to_string(member.id))
        .endObject();
    out.endArray().endObject();
    return out.take();
}

std::string AnswerJson::schools(const std::vector<std::string> &names) const
{
    JsonText out;
    out.beginObject().key("schools");
    writeSchoolList(out, names);
    out.endObject();
    return out.take();
}

void AnswerJson::writeSchoolList(JsonText &out, const std::vector<std::string> &names)
{
    out.beginArray();
    for (const auto &name : names)
        out.beginObject().field("name", name).endObject();
    out.endArray();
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
