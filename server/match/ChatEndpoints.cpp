// Match-service endpoints of chat and member-to-member pushes.
#include "server/match/ChatEndpoints.h"

#include "server/common/Encoding.h"
#include "server/demo/ChatPartner.h"
#include "server/http/EscapedText.h"
#include "server/http/HttpReply.h"
#include "server/http/HttpRouter.h"
#include "server/http/InputRules.h"
#include "server/http/ParamReader.h"
#include "server/http/Routes.h"
#include "server/match/MemberAccess.h"
#include "server/match/MemberNotifier.h"
#include "server/match/Nickname.h"
#include "server/match/ServiceContext.h"
#include "server/store/MatchStore.h"
#include "server/store/MemberStore.h"

#include <nlohmann/json.hpp>

namespace vk::server {

ChatEndpoints::ChatEndpoints(ServiceContext &context)
    : m_context(context)
    , m_json(context.config)
{
}

void ChatEndpoints::registerOn(HttpRouter &router)
{
    static constexpr Routes::Get<ChatEndpoints> queries[] = {
        { "/php/getChatMessages.php", &ChatEndpoints::chatMessages },
    };
    static constexpr Routes::PostForm<ChatEndpoints> forms[] = {
        { "/php/sendMessage.php", &ChatEndpoints::sendMessage, maxFormBytes },
    };
    Routes::get(router, *this, queries, m_context.access);
    Routes::postForm(router, *this, forms, m_context.access);
    // The push needs its sender, who is the session's member whatever the request names.
    Routes::getWithRequest(router, pushPath, m_context.access,
        [this](const RequestParams &query, const HttpRequest &request, HttpResponse &response) {
            if (const auto sender = m_context.access.sessionMember(request))
                sendPush(query, *sender, response);
        });
}

void ChatEndpoints::chatMessages(const RequestParams &query, HttpResponse &response)
{
    ParamReader params(query, response);
    const auto fromId = params.id("fromid");
    const auto toId = fromId ? params.id("toid") : std::nullopt;
    if (!toId)
        return;
    // A chat opened from the match screen may not know its match id yet; the two members name the match.
    std::optional<std::int64_t> matchId;
    if (const auto given = query.value("matchid"); given && !given->empty()) {
        matchId = InputRules::id(*given);
        if (!matchId)
            return HttpReply::refuse(response, "matchid er ikke en gyldig id");
    }
    const auto conversation = m_context.matches.readConversation(*fromId, *toId, matchId);
    if (!conversation)
        return HttpReply::refuse(response, "ingen slik match", 404);
    HttpReply::jsonText(response, m_json.conversation(*conversation));
}

void ChatEndpoints::sendMessage(const RequestParams &, const RequestParams &form, HttpResponse &response)
{
    ParamReader params(form, response);
    const auto fromId = params.id("fromid");
    const auto toId = fromId ? params.id("toid") : std::nullopt;
    const auto escaped = toId ? params.text("message") : std::nullopt;
    if (!escaped)
        return;
    const auto text = EscapedText::decode(*escaped);
    if (!text)
        return HttpReply::refuse(response, "meldingen har en ødelagt escape-sekvens");
    if (text->empty())
        return HttpReply::refuse(response, "meldingen er tom");
    if (InputRules::hasControlCharacters(*text))
        return HttpReply::refuse(
            response, "meldingen kan ikke ha kontrolltegn (bare linjeskift og tabulator)");
    if (Encoding::characterCount(*text) > maxMessageCharacters)
        return HttpReply::refuse(response, ParamReader::tooLong("message"));
    if (!m_context.matches.addMessage(*fromId, *toId, *text))
        return HttpReply::refuse(response, "ingen match mellom disse brukerne", 404);
    m_context.chatPartner.messageArrived(*fromId, *toId);
    HttpReply::text(response, "SUCCESS");
}

void ChatEndpoints::sendPush(const RequestParams &query, std::int64_t senderId, HttpResponse &response)
{
    ParamReader params(query, response);
    const auto fromUser = params.text("fromuser");
    const auto toId = fromUser ? params.id("touser") : std::nullopt;
    const auto title = toId ? params.text("title") : std::nullopt;
    const auto message = title ? params.text("msg") : std::nullopt;
    if (!message)
        return;
    const auto sender = m_context.members.find(senderId);
    const auto recipient = m_context.members.find(*toId);
    // A suspended member is hidden from the others: as unknown here as elsewhere.
    if (!sender || !recipient || recipient->suspended)
        return HttpReply::refuse(response, "ukjent mottaker", 404);
    // Members push each other only about a like that became mutual and about their chat: the recipient must
    // have liked the sender (the match may not be opened yet, and deleting it takes the like back) or share
    // a match with them.
    if (!m_context.matches.mayNotify(senderId, *toId))
        return HttpReply::refuse(response, "du kan bare varsle dine matcher", 403);
    // Nicknames with links are refused when set; one kept from before must not reach a title either.
    if (Nickname::carriesLink(sender->displayName))
        return HttpReply::refuse(response, Nickname::linkRefusal, 403);
    // The texts are the app's two pushes, rebuilt around the sender's own nickname, so that nobody can put
    // another name or a link of their own on a member's screen.
    const bool match = *title == matchTitle;
    if (!match && *title != messageTitle(*fromUser))
        return HttpReply::refuse(response, "ukjent varsel");
    const std::string pushTitle = match ? std::string(matchTitle) : messageTitle(sender->displayName);
    const std::string alert = match ? "Du har blitt matchet med " + sender->displayName + "! " : pushTitle;
    // The sender's id tells the recipient's app which conversation the push is about.
    const nlohmann::json payload { { "fromuser", sender->displayName },
        { "fromid", std::to_string(senderId) }, { "touser", std::to_string(*toId) } };
    switch (m_context.notifier.notify(senderId, *toId, pushTitle, alert, payload.dump())) {
    case MemberNotifier::Outcome::Queued:
        return HttpReply::text(response, "SUCCESS");
    case MemberNotifier::Outcome::NoDevice:
        return HttpReply::refuse(response, "mottakeren har ingen registrert enhet", 404);
    case MemberNotifier::Outcome::Suspended:
        return HttpReply::refuse(response, "ukjent mottaker", 404);
    case MemberNotifier::Outcome::TooMany:
        HttpReply::refuse(response, "for mange varsler til samme mottaker, prøv igjen om litt", 429);
        response.setHeader("Retry-After", std::to_string(MemberNotifier::windowSeconds));
        return;
    }
}

std::string ChatEndpoints::messageTitle(const std::string &nickname)
{
    return "Ny melding fra " + nickname;
}

} // namespace vk::server
