// Fuzz target: a whole HTTP request as the reference server reads it: the request line, headers and body
// through the edge's HTTP parser (a chunked body among them), then the server's own query and form readers,
// its multipart reader and its JPEG check of uploaded files, as the picture upload runs them.
#include "server/common/Jpeg.h"
#include "server/http/HttpRequest.h"
#include "server/http/MultipartForm.h"
#include "server/http/RequestParams.h"

#include <boost/asio/buffer.hpp>
#include <boost/beast/http.hpp>

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

namespace http = boost::beast::http;

vk::server::Jpeg::Limits smallPictures()
{
    vk::server::Jpeg::Limits limits;
    limits.maxPixels = 1 << 16;
    return limits;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    http::request_parser<http::string_body> parser;
    parser.body_limit(1 << 20);
    parser.eager(true);
    boost::system::error_code error;
    (void)parser.put(boost::asio::buffer(data, size), error);
    if (error || !parser.is_done())
        return 0;
    const auto &message = parser.get();
    const std::string target(message.target());
    std::string path;
    (void)vk::server::HttpRequest::decodePath(target, path);
    (void)vk::server::RequestParams::fromQuery(target);
    (void)vk::server::RequestParams::fromForm(message.body());
    const std::string type(message[http::field::content_type]);
    if (const auto parts = vk::server::MultipartForm::parse(type, message.body())) {
        for (const auto &part : *parts) {
            if (!part.filename.empty())
                (void)vk::server::Jpeg::decode(part.content, smallPictures());
        }
    }
    return 0;
}
