// The bytes of one connection as the HTTP library reads them, from memory; what it writes back is dropped.
#pragma once

#include <httplib.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

namespace vk::fuzz {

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

} // namespace vk::fuzz
