// Match-service endpoints of pictures: uploads, deletion, and the picture files with revalidation.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <semaphore>
#include <string>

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

    // An upload at least twice this long on its longer side is kept at 1/2, 1/4 or 1/8 of its size, the
    // smallest that is still this long; the app shows pictures a screen wide and sends them smaller.
    static constexpr int keptSide = 1600;
    // How long an upload waits for a decoding slot before the answer is "busy".
    static constexpr std::chrono::seconds decodeWait { 5 };

    explicit PictureEndpoints(ServiceContext &context);

    void registerOn(httplib::Server &server);

private:
    void upload(
        const httplib::Request &request, httplib::Response &response, const httplib::ContentReader &reader);
    void serve(const httplib::Request &request, httplib::Response &response);
    void deleteImage(const RequestParams &query, httplib::Response &response);
    // The upload decoded and encoded afresh in one of the decoding slots; none after a refusal.
    [[nodiscard]] std::optional<std::string> freshJpeg(
        const std::string &upload, httplib::Response &response);

    ServiceContext &m_context;
    // Each decode holds up to Jpeg::Limits::maxMemoryBytes and a core: only as many run at once as there are
    // cores.
    std::counting_semaphore<> m_decodes;
};

} // namespace vk::server
