// Fuzz target: a whole HTTP request as the reference server reads it: the request line, headers, a body
// in every form the library understands (multipart parts among them), then the server's own query and
// form readers and its JPEG check of uploaded files, as the picture upload runs them.
#include "server/common/Jpeg.h"
#include "server/http/RequestParams.h"

#include <httplib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

// One request's bytes as the connection it came on; what the server writes back is dropped.
class InputStream final : public httplib::Stream
{
public:
    explicit InputStream(std::string_view input)
        : m_input(input)
    {
    }
    bool is_readable() const override { return true; }
    bool is_writable() const override { return true; }
    ssize_t read(char *ptr, size_t size) override
    {
        const size_t n = std::min(size, m_input.size());
        std::memcpy(ptr, m_input.data(), n);
        m_input.remove_prefix(n);
        return ssize_t(n);
    }
    ssize_t write(const char *, size_t size) override { return ssize_t(size); }
    void get_remote_ip_and_port(std::string &ip, int &port) const override
    {
        ip = "127.0.0.1";
        port = 40000;
    }
    void get_local_ip_and_port(std::string &ip, int &port) const override
    {
        ip = "127.0.0.1";
        port = 8080;
    }
    socket_t socket() const override { return INVALID_SOCKET; }

private:
    std::string_view m_input;
};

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
        InputStream stream(input);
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
