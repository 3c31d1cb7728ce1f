// The bytes a connection has read and not yet handed on.
#include "server/http/InputBuffer.h"

#include <algorithm>
#include <cstring>

namespace vk::server {

char *InputBuffer::room(std::size_t count)
{
    if (m_bytes.size() - m_end < count) {
        // Move what is left to the start before growing.
        std::memmove(m_bytes.data(), m_bytes.data() + m_begin, m_end - m_begin);
        m_end -= m_begin;
        m_begin = 0;
        if (m_bytes.size() - m_end < count)
            m_bytes.resize(m_end + count);
    }
    return m_bytes.data() + m_end;
}

void InputBuffer::added(std::size_t count)
{
    m_end = std::min(m_end + count, m_bytes.size());
}

std::size_t InputBuffer::take(char *out, std::size_t count)
{
    count = std::min(count, m_end - m_begin);
    std::memcpy(out, m_bytes.data() + m_begin, count);
    drop(count);
    return count;
}

void InputBuffer::drop(std::size_t count)
{
    count = std::min(count, m_end - m_begin);
    m_begin += count;
    m_consumed += count;
    if (m_begin == m_end)
        m_begin = m_end = 0;
}

void InputBuffer::release()
{
    if (m_begin == m_end) {
        m_bytes = std::string();
        m_begin = m_end = 0;
    }
}

} // namespace vk::server
