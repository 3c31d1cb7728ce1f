// Fuzz target: a whole HTTP request as the reference server reads it: the request line, headers, a body
// in every form the library understands (multipart parts among them), then the server's own query and
// form readers and its JPEG check of uploaded files, as the picture upload runs them.
#include "server/common/Jpeg.h"
#include "server/http/RequestParams.h"

#include "InputStream.h"

#include <httplib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

vk::server::Jpeg::Limits smallPictures()
{
    vk::server::Jpeg::Limits limits;
    limits.maxPixels = 1 << 16;
    return limits;
}

class RequestReader final : public httplib::Server
{
public:
    RequestReader()
    {
        set_payload_max_length(1 << 20);
        Post(".*", [](const httplib::Request &request, httplib::Response &) {
            (void)vk::server::RequestParams::fromQuery(request.target);
            (void)vk::server::RequestParams::fromForm(request.body);
            for (const auto &[name, part] : request.files) {
                if (!part.filename.empty())
                    (void)vk::server::Jpeg::decode(part.content, smallPictures());
            }
        });
        Get(".*", [](const httplib::Request &request, httplib::Response &) {
            (void)vk::server::RequestParams::fromQuery(request.target);
        });
    }
    void read(std::string_view input)
    {
        vk::fuzz::InputStream stream(input);
        bool closed = false;
        (void)process_request(stream, true, closed, [](httplib::Request &) {});
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static RequestReader reader;
    reader.read(std::string_view(reinterpret_cast<const char *>(data), size));
    return 0;
}
