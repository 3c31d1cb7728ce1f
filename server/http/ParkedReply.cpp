// An answer that waits for something to happen, parked in the event loop until woken or its wait is over.
#include "server/http/ParkedReply.h"

#include <utility>

namespace vk::server {

ParkedReply::ParkedReply(std::chrono::milliseconds wait, Finish finish)
    : m_wait(wait)
    , m_finish(std::move(finish))
{
}

void ParkedReply::wake()
{
    std::function<void()> resume;
    {
        std::lock_guard lock(m_mutex);
        if (m_woken || m_closed)
            return;
        m_woken = true;
        resume = std::move(m_resume);
    }
    if (resume)
        resume();
}

void ParkedReply::onWake(std::function<void()> resume)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_closed)
            return;
        if (!m_woken) {
            m_resume = std::move(resume);
            return;
        }
    }
    resume();
}

void ParkedReply::close()
{
    std::lock_guard lock(m_mutex);
    m_closed = true;
    m_resume = nullptr;
}

} // namespace vk::server
