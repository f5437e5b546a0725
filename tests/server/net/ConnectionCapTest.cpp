// Connections beyond the caps (per address, in all) are answered with the error and closed; a
// place freed by a closing session is taken again.
#include "server/TestServer.h"
#include "server/WireClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

namespace {

struct TCapCase {
    std::size_t InAll;
    std::size_t PerAddress;
    std::string Refusal;
};

class ConnectionCapTest : public ::testing::TestWithParam<TCapCase> {};

// Connects with the handshake; the server's error text, or "" when admitted.
std::string TryConnect(TWireClient& client, unsigned short port) {
    try {
        client.Connect(port);
        return {};
    } catch (const std::runtime_error& e) {
        return e.what();
    }
}

TEST_P(ConnectionCapTest, BeyondTheCapIsRefusedWithTheErrorUntilAPlaceIsFree) {
    const TCapCase c = GetParam();
    TTestServer server(
        TTestServerOptions{.Demo = true, .Threads = 2, .Log = false, .Adjust = [c](TServerSettings& s) {
                               s.MaxConnections = c.InAll;
                               s.MaxConnectionsPerAddress = c.PerAddress;
                           }});
    const std::size_t cap = std::min(c.InAll, c.PerAddress);
    std::vector<std::unique_ptr<TWireClient>> open;
    for (std::size_t i = 0; i < cap; ++i) {
        open.push_back(std::make_unique<TWireClient>());
        ASSERT_EQ(TryConnect(*open.back(), server.Port()), "");
    }
    TWireClient refused;
    EXPECT_EQ(TryConnect(refused, server.Port()), "handshake refused: " + c.Refusal);
    EXPECT_TRUE(refused.WaitForClose());

    open.front()->Goodbye();
    open.front()->Close();
    // The server forgets the closed session a moment later: try until it has.
    TWireClient late;
    std::string outcome = "never tried";
    for (int attempt = 0; attempt < 100 && !outcome.empty(); ++attempt) {
        late.Close();
        outcome = TryConnect(late, server.Port());
        if (!outcome.empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(outcome, "");
}

INSTANTIATE_TEST_SUITE_P(
    Caps, ConnectionCapTest,
    ::testing::Values(TCapCase{10, 2,
                               "The server has too many connections from this address (2); try again later."},
                      TCapCase{3, 10, "The server has too many connections open (3); try again later."}));

} // namespace
