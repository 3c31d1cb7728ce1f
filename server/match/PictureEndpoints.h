// Match-service endpoints of pictures: uploads, deletion, and the picture files with revalidation.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <semaphore>
#include <string>

namespace vk::server {

class HttpRouter;
struct HttpRequest;
struct HttpResponse;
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

    void registerOn(HttpRouter &router);

private:
    void upload(const HttpRequest &request, HttpResponse &response);
    void serve(const HttpRequest &request, HttpResponse &response);
    void deleteImage(const RequestParams &query, HttpResponse &response);
    // The upload decoded and encoded afresh in one of the decoding slots; none after a refusal.
    [[nodiscard]] std::optional<std::string> freshJpeg(const std::string &upload, HttpResponse &response);

    ServiceContext &m_context;
    // Each decode holds up to Jpeg::Limits::maxMemoryBytes and a core: only as many run at once as there are
    // cores.
    std::counting_semaphore<> m_decodes;
};

} // namespace vk::server
