// An answer that waits for something to happen: its connection is parked in the event loop, holding no
// thread, until wake() or until its wait runs out, whichever comes first.
#pragma once

#include <chrono>
#include <functional>
#include <mutex>

namespace vk::server {

struct HttpResponse;

class ParkedReply final
{
public:
    using Finish = std::function<void(HttpResponse &response)>;

    ParkedReply(std::chrono::milliseconds wait, Finish finish);

    [[nodiscard]] std::chrono::milliseconds wait() const { return m_wait; }
    // What fills the answer once it is woken or its wait is over.
    [[nodiscard]] const Finish &finish() const { return m_finish; }

    // Asks for the answer now; from any thread, any number of times. A wake that comes before the
    // connection is parked is kept and acted on as it parks.
    void wake();
    // The event loop's side: called (once) on the first wake, at once when one came already.
    void onWake(std::function<void()> resume);
    // The event loop's side: the reply is over (answered, or its client gone); later wakes do nothing.
    void close();

private:
    std::chrono::milliseconds m_wait;
    Finish m_finish;
    std::mutex m_mutex;
    bool m_woken = false;
    bool m_closed = false;
    std::function<void()> m_resume;
};

} // namespace vk::server
