// A minimal observer list for notifications between plain (non-QObject) platform objects.
#pragma once

#include <functional>
#include <vector>

namespace vk {

// Qt's signals need QObject; views and services here are plain objects, so they use this instead.
template<class... Args> class Signal
{
public:
    using Slot = std::function<void(Args...)>;

    int connect(Slot slot)
    {
        m_slots.push_back({ ++m_nextId, std::move(slot) });
        return m_nextId;
    }
    void disconnect(int id)
    {
        std::erase_if(m_slots, [id](const auto &entry) { return entry.first == id; });
    }
    void disconnectAll() { m_slots.clear(); }

    void operator()(Args... args) const
    {
        const auto copy = m_slots; // a slot may connect or disconnect while we emit
        for (const auto &entry : copy)
            entry.second(args...);
    }
    [[nodiscard]] bool isEmpty() const { return m_slots.empty(); }

private:
    std::vector<std::pair<int, Slot>> m_slots;
    int m_nextId = 0;
};

} // namespace vk
