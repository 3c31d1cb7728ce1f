// How many connections the process and each client network may hold open: one cap for the process, with the
// connection idle longest closed first to make room, and one per client network (IPv4 /24, IPv6 /64), so
// that a client cannot multiply itself over the addresses it has.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace vk::server {

class ConnectionCaps final
{
public:
    // exemptAddress: a peer not capped per network (the operator's own proxy, whose connections carry
    // everyone's requests); empty for none.
    ConnectionCaps(std::size_t maxConnections, std::size_t perNetwork, std::string exemptAddress = {});

    enum class Outcome { Admitted, RefusedNetwork, RefusedFull };
    struct Admission
    {
        Outcome outcome = Outcome::Admitted;
        // Admitted: a connection, idle longest, that must be closed to make room.
        std::optional<std::uint64_t> closeIdle;
    };
    // Takes connection id, just opened from peerAddress, in.
    Admission admit(std::uint64_t id, std::string_view peerAddress);
    // The connection waits for a next request with nothing sent yet (idle), or no longer does.
    void setIdle(std::uint64_t id, bool idle);
    void release(std::uint64_t id);

    [[nodiscard]] std::size_t open();
    // The network a client address counts in: IPv4 by its /24, IPv6 by its /64 (an IPv4-mapped IPv6
    // address as its IPv4 address); an address that is neither stands for itself.
    [[nodiscard]] static std::string networkOf(std::string_view address);

private:
    struct Entry
    {
        std::string network;
        std::optional<std::list<std::uint64_t>::iterator> idleSlot;
    };

    std::size_t m_maxConnections;
    std::size_t m_perNetwork;
    std::string m_exemptAddress;
    std::mutex m_mutex;
    std::unordered_map<std::uint64_t, Entry> m_open;
    std::map<std::string, std::size_t> m_perNetworkOpen;
    std::list<std::uint64_t> m_idle; // the longest idle first
};

} // namespace vk::server
