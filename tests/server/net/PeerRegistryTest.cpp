// Counting connections per address and in all, and saying once a minute per address what keeps
// happening to its connections.
#include "server/net/PeerRegistry.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(PeerRegistry, CountsPerAddressAndInAll) {
    TPeerRegistry peers(3, 2);
    using A = TPeerRegistry::TAdmission;
    EXPECT_EQ(peers.Admit("10.0.0.1"), A::Admitted);
    EXPECT_EQ(peers.Admit("10.0.0.1"), A::Admitted);
    EXPECT_EQ(peers.Admit("10.0.0.1"), A::TooManyFromAddress);
    EXPECT_EQ(peers.Admit("10.0.0.2"), A::Admitted);
    EXPECT_EQ(peers.Admit("10.0.0.3"), A::TooManyInAll);
    // The two refused calls took no place.
    EXPECT_EQ(peers.Open(), 3u);
    peers.Leave("10.0.0.1");
    peers.Leave("10.0.0.9"); // never admitted: changes nothing
    EXPECT_EQ(peers.Open(), 2u);
    EXPECT_EQ(peers.Admit("10.0.0.1"), A::Admitted);
}

TEST(PeerRegistry, ConnectionsNotSignedOnTakeOnlyTheirShare) {
    TPeerRegistry peers(4, 4);
    // At most two of the four places may go to connections not signed on, so the third address is
    // refused with two places still free.
    peers.SetMaxNotSignedOn(2);
    using A = TPeerRegistry::TAdmission;
    EXPECT_EQ(peers.Admit("10.0.0.1"), A::Admitted);
    EXPECT_EQ(peers.Admit("10.0.0.2"), A::Admitted);
    EXPECT_EQ(peers.Admit("10.0.0.3"), A::TooManyNotSignedOn);
    peers.SignedOn(); // one of them signs on: its place is no longer a stranger's
    EXPECT_EQ(peers.Admit("10.0.0.3"), A::Admitted);
    EXPECT_EQ(peers.NotSignedOn(), 2u);
    // SignedOn() already took this connection out of the count of those not signed on, so leaving
    // must lower Open() alone.
    peers.Leave("10.0.0.1", /*signedOn=*/true);
    EXPECT_EQ(peers.NotSignedOn(), 2u);
    peers.Leave("10.0.0.2");
    EXPECT_EQ(peers.NotSignedOn(), 1u);
    EXPECT_EQ(peers.Open(), 1u);
}

TEST(PeerRegistry, LogsOncePerAddressAndWindowWithTheCountHeld) {
    std::vector<std::string> lines;
    auto now = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
    // The clock reads `now` by reference, so the test moves time by changing it and need not
    // sleep.
    TPeerRegistry peers(
        10, 10, [&](std::string_view line) { lines.emplace_back(line); }, [&] { return now; });
    for (int i = 0; i < 200; ++i)
        peers.LogOnce("10.0.0.1", "deadline", "a connection was closed");
    peers.LogOnce("10.0.0.2", "deadline", "a connection was closed");
    peers.LogOnce("10.0.0.1", "refused", "a connection was refused");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "a connection was closed (from 10.0.0.1)");
    EXPECT_EQ(lines[1], "a connection was closed (from 10.0.0.2)");
    EXPECT_EQ(lines[2], "a connection was refused (from 10.0.0.1)");
    // Exactly one window later is late enough for a new line. Of the 200 calls above one was
    // logged, which leaves the 199 reported here.
    now += TPeerRegistry::kLogWindow;
    peers.LogOnce("10.0.0.1", "deadline", "a connection was closed");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[3], "a connection was closed (from 10.0.0.1); 199 more since the last such line");
}

} // namespace
