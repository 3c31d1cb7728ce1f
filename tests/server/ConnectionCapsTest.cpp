// The caps on open connections: the network a client address counts in, the cap of one network, and the
// process cap that closes the connection idle longest to make room.
#include "server/http/ConnectionCaps.h"

#include <gtest/gtest.h>

namespace vk::server::test {
namespace {

TEST(ConnectionCaps, AddressesCountInTheirNetwork)
{
    const struct
    {
        const char *address;
        const char *network;
    } rows[] = {
        { "192.0.2.17", "192.0.2.0/24" },
        { "192.0.2.250", "192.0.2.0/24" },
        { "127.0.1.2", "127.0.1.0/24" },
        // An IPv4 client on a dual-stack socket is the same client.
        { "::ffff:192.0.2.9", "192.0.2.0/24" },
        { "2001:db8:1:2:aaaa::1", "2001:0db8:0001:0002::/64" },
        { "2001:db8:1:2:ffff:ffff:ffff:ffff", "2001:0db8:0001:0002::/64" },
        { "2001:db8:1:3::1", "2001:0db8:0001:0003::/64" },
        { "::1", "0000:0000:0000:0000::/64" },
        { "not an address", "not an address" },
    };
    for (const auto &row : rows)
        EXPECT_EQ(ConnectionCaps::networkOf(row.address), row.network) << row.address;
}

TEST(ConnectionCaps, ANetworkHoldsItsShareAndTheTrustedProxyIsNotCapped)
{
    ConnectionCaps caps(100, 2, "10.9.9.9");
    EXPECT_EQ(caps.admit(1, "192.0.2.1").outcome, ConnectionCaps::Outcome::Admitted);
    EXPECT_EQ(caps.admit(2, "192.0.2.2").outcome, ConnectionCaps::Outcome::Admitted);
    EXPECT_EQ(caps.admit(3, "192.0.2.3").outcome, ConnectionCaps::Outcome::RefusedNetwork);
    EXPECT_EQ(caps.admit(4, "192.0.3.1").outcome, ConnectionCaps::Outcome::Admitted);
    caps.release(1);
    EXPECT_EQ(caps.admit(5, "192.0.2.3").outcome, ConnectionCaps::Outcome::Admitted);
    for (std::uint64_t id = 10; id < 20; ++id)
        EXPECT_EQ(caps.admit(id, "10.9.9.9").outcome, ConnectionCaps::Outcome::Admitted) << id;
    EXPECT_EQ(caps.open(), 13u);
}

TEST(ConnectionCaps, AFullProcessClosesTheConnectionIdleLongestOrRefuses)
{
    ConnectionCaps caps(3, 10);
    caps.admit(1, "192.0.2.1");
    caps.admit(2, "192.0.2.2");
    caps.admit(3, "192.0.2.3");
    // Nobody idle: no room.
    EXPECT_EQ(caps.admit(4, "192.0.2.4").outcome, ConnectionCaps::Outcome::RefusedFull);
    caps.setIdle(2, true);
    caps.setIdle(3, true);
    caps.setIdle(1, true);
    caps.setIdle(2, false); // busy again: not to be closed
    const auto admitted = caps.admit(5, "192.0.2.5");
    EXPECT_EQ(admitted.outcome, ConnectionCaps::Outcome::Admitted);
    EXPECT_EQ(admitted.closeIdle, std::optional<std::uint64_t>(3));
    EXPECT_EQ(caps.open(), 3u);
    // The closed one counts no more; releasing it later changes nothing.
    caps.release(3);
    EXPECT_EQ(caps.open(), 3u);
    EXPECT_EQ(caps.admit(6, "192.0.2.6").closeIdle, std::optional<std::uint64_t>(1));
}

} // namespace
} // namespace vk::server::test
