// A request's cost grows with its size: a 16 MiB request whose values hold byte 4 (which once made
// the server parse the whole input again at every read) takes about 16 times as long as a 1 MiB
// one, not 256 times.
#include "server/TestServer.h"
#include "server/WireClient.h"

#include "broker/wire/Request.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

namespace {

constexpr std::size_t kMiB = 1024 * 1024;

// A list of 1000-byte values, each holding byte 4: a reader that starts again at every read walks
// every entry read so far each time.
double SecondsToAnswer(TWireClient& client, std::size_t size) {
    std::vector<TWireEntry> entries;
    const std::string value = std::string(500, 'v') + '\x04' + std::string(499, 'v');
    for (std::size_t n = 0; n < (size - 1024) / 1030; ++n)
        entries.push_back({std::to_string(n), value});
    std::vector<TWireArgument> args{ListArg(std::move(entries))};
    const std::string request = BuildPar(4, "0", "QKB IM HERE", args);
    const auto start = std::chrono::steady_clock::now();
    client.SendRaw(request);
    const TWireReply reply = client.ReadReply();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    EXPECT_TRUE(reply.Received);
    EXPECT_EQ(reply.Text, "1");
    return took.count();
}

TEST(RequestCostTest, SixteenTimesTheSizeCostsAboutSixteenTimesTheTime) {
    TTestServer server(TTestServerOptions{.Demo = true, .Threads = 2, .Log = false, .Adjust = {}});
    TWireClient client;
    client.ReceiveTimeoutSeconds = 120;
    client.Connect(server.Port());
    client.SignOnProvider();
    // The fastest of three runs each, so a busy machine only ever makes the ratio smaller.
    double small = 1e9, large = 1e9;
    for (int run = 0; run < 3; ++run) {
        small = std::min(small, SecondsToAnswer(client, kMiB));
        large = std::min(large, SecondsToAnswer(client, 16 * kMiB));
    }
    const double ratio = large / small;
    RecordProperty("ratio", std::to_string(ratio));
    EXPECT_LT(ratio, 64.0) << "1 MiB: " << small << " s, 16 MiB: " << large << " s";
}

} // namespace
