// The bytes a connection has read and not yet handed on: filled at the back, taken from the front, and
// moved to the start when room runs out, so that a kept-alive connection's buffer does not grow with its
// requests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vk::server {

class InputBuffer final
{
public:
    [[nodiscard]] std::string_view arrived() const { return { m_bytes.data() + m_begin, m_end - m_begin }; }
    [[nodiscard]] bool isEmpty() const { return m_begin == m_end; }
    // How many bytes have been taken or dropped since the connection opened.
    [[nodiscard]] std::uint64_t consumed() const { return m_consumed; }

    // Room for at least count more bytes at the back: write there, then tell added() how many came.
    [[nodiscard]] char *room(std::size_t count);
    void added(std::size_t count);
    // Copies up to count bytes from the front into out and takes them; the number taken.
    std::size_t take(char *out, std::size_t count);
    void drop(std::size_t count);
    // Gives the memory back when nothing is held: an idle connection keeps no buffer.
    void release();

private:
    std::string m_bytes;
    std::size_t m_begin = 0;
    std::size_t m_end = 0;
    std::uint64_t m_consumed = 0;
};

} // namespace vk::server
