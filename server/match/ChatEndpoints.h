// Match-service endpoints of chat and member-to-member pushes.
#pragma once

namespace httplib {
class Server;
}

namespace vk::server {

struct ServiceContext;

class ChatEndpoints final
{
public:
    explicit ChatEndpoints(ServiceContext &context);

    void registerOn(httplib::Server &server);

private:
    ServiceContext &m_context;
};

} // namespace vk::server
