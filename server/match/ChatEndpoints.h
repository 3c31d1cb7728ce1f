// Match-service endpoints of chat and member-to-member pushes.
#pragma once

#include "server/match/AnswerJson.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vk::server {

class HttpRouter;
struct HttpResponse;
class RequestParams;
struct ServiceContext;

class ChatEndpoints final
{
public:
    // The longest chat message in characters, and the largest sendMessage form (the message escaped).
    static constexpr std::size_t maxMessageCharacters = 4000;
    static constexpr std::size_t maxFormBytes = 64 * 1024;

    explicit ChatEndpoints(ServiceContext &context);

    void registerOn(HttpRouter &router);

private:
    // One answer per endpoint.
    void chatMessages(const RequestParams &query, HttpResponse &response);
    void sendMessage(const RequestParams &query, const RequestParams &form, HttpResponse &response);
    void sendPush(const RequestParams &query, std::int64_t senderId, HttpResponse &response);
    [[nodiscard]] static std::string messageTitle(const std::string &nickname);

    static constexpr const char *pushPath = "/php/sendPush.php";
    static constexpr std::string_view matchTitle = "Ny match!";

    ServiceContext &m_context;
    AnswerJson m_json;
};

} // namespace vk::server
