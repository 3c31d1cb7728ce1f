// How many connections the process and each client network may hold open.
#include "server/http/ConnectionCaps.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace vk::server {

ConnectionCaps::ConnectionCaps(std::size_t maxConnections, std::size_t perNetwork, std::string exemptAddress)
    : m_maxConnections(maxConnections)
    , m_perNetwork(perNetwork)
    , m_exemptAddress(std::move(exemptAddress))
{
}

std::string ConnectionCaps::networkOf(std::string_view address)
{
    const std::string text(address);
    unsigned char bytes[16] {};
    if (::inet_pton(AF_INET, text.c_str(), bytes) == 1) {
        char network[32];
        std::snprintf(network, sizeof network, "%u.%u.%u.0/24", bytes[0], bytes[1], bytes[2]);
        return network;
    }
    if (::inet_pton(AF_INET6, text.c_str(), bytes) != 1)
        return text;
    static constexpr unsigned char mapped[12] = { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff };
    if (std::equal(std::begin(mapped), std::end(mapped), bytes)) {
        char network[32];
        std::snprintf(network, sizeof network, "%u.%u.%u.0/24", bytes[12], bytes[13], bytes[14]);
        return network;
    }
    char network[48];
    std::snprintf(network, sizeof network, "%02x%02x:%02x%02x:%02x%02x:%02x%02x::/64", bytes[0], bytes[1],
        bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7]);
    return network;
}

ConnectionCaps::Admission ConnectionCaps::admit(std::uint64_t id, std::string_view peerAddress)
{
    const bool exempt = !m_exemptAddress.empty() && peerAddress == m_exemptAddress;
    auto network = exempt ? std::string() : networkOf(peerAddress);
    std::lock_guard lock(m_mutex);
    Admission admission;
    if (!exempt && m_perNetworkOpen[network] >= m_perNetwork) {
        admission.outcome = Outcome::RefusedNetwork;
        return admission;
    }
    if (m_open.size() >= m_maxConnections) {
        if (m_idle.empty()) {
            admission.outcome = Outcome::RefusedFull;
            return admission;
        }
        // The one closed is counted out now, so that a burst of new connections closes as many idle ones.
        const auto oldest = m_idle.front();
        admission.closeIdle = oldest;
        const auto entry = m_open.find(oldest);
        if (entry != m_open.end()) {
            if (!entry->second.network.empty() && --m_perNetworkOpen[entry->second.network] == 0)
                m_perNetworkOpen.erase(entry->second.network);
            m_open.erase(entry);
        }
        m_idle.pop_front();
    }
    if (!exempt)
        ++m_perNetworkOpen[network];
    m_open.emplace(id, Entry { std::move(network), std::nullopt });
    return admission;
}

void ConnectionCaps::setIdle(std::uint64_t id, bool idle)
{
    std::lock_guard lock(m_mutex);
    const auto entry = m_open.find(id);
    if (entry == m_open.end() || entry->second.idleSlot.has_value() == idle)
        return;
    if (idle) {
        entry->second.idleSlot = m_idle.insert(m_idle.end(), id);
    } else {
        m_idle.erase(*entry->second.idleSlot);
        entry->second.idleSlot.reset();
    }
}

void ConnectionCaps::release(std::uint64_t id)
{
    std::lock_guard lock(m_mutex);
    const auto entry = m_open.find(id);
    if (entry == m_open.end())
        return;
    if (entry->second.idleSlot)
        m_idle.erase(*entry->second.idleSlot);
    if (!entry->second.network.empty() && --m_perNetworkOpen[entry->second.network] == 0)
        m_perNetworkOpen.erase(entry->second.network);
    m_open.erase(entry);
}

std::size_t ConnectionCaps::open()
{
    std::lock_guard lock(m_mutex);
    return m_open.size();
}

} // namespace vk::server
