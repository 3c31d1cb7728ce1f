// Match-service endpoints of chat and member-to-member pushes.
#pragma once

namespace httplib {
class Server;
struct Response;
} // namespace httplib

namespace vk::server {

class RequestParams;
struct ServiceContext;

class ChatEndpoints final
{
public:
    explicit ChatEndpoints(ServiceContext &context);

    void registerOn(httplib::Server &server);

private:
    // One answer per endpoint.
    void chatMessages(const RequestParams &query, httplib::Response &response);
    void sendMessage(const RequestParams &query, const RequestParams &form, httplib::Response &response);
    void sendPush(const RequestParams &query, httplib::Response &response);

    ServiceContext &m_context;
};

} // namespace vk::server
