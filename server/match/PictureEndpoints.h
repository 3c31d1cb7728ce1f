// Match-service endpoints of pictures: uploads, deletion, and the picture files with revalidation.
#pragma once

#include <cstddef>

namespace httplib {
class ContentReader;
class Server;
struct Request;
struct Response;
} // namespace httplib

namespace vk::server {

class RequestParams;
struct ServiceContext;

class PictureEndpoints final
{
public:
    static constexpr std::size_t maxPictureBytes = 5 * 1024 * 1024;
    // The whole upload: the picture plus its fields and the multipart framing.
    static constexpr std::size_t maxUploadBytes = maxPictureBytes + 512 * 1024;

    explicit PictureEndpoints(ServiceContext &context);

    void registerOn(httplib::Server &server);

private:
    void upload(
        const httplib::Request &request, httplib::Response &response, const httplib::ContentReader &reader);
    void serve(const httplib::Request &request, httplib::Response &response);
    void deleteImage(const RequestParams &query, httplib::Response &response);

    ServiceContext &m_context;
};

} // namespace vk::server
