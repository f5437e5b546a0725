// The size limit holds as the bytes arrive: a request over it is refused even when it comes whole
// in one send, its end byte included, and one of exactly the limit is served.
#include "server/TestServer.h"
#include "server/WireClient.h"

#include "broker/wire/Request.h"

#include <gtest/gtest.h>

namespace {

constexpr std::size_t kLimit = 64 * 1024;

// A call to "QKB IM HERE" of exactly `size` bytes.
std::string RequestOfSize(std::size_t size) {
    std::vector<TWireArgument> empty{LiteralArg("")};
    const std::size_t frame = BuildPar(6, "0", "QKB IM HERE", empty).size();
    std::vector<TWireArgument> args{LiteralArg(std::string(size - frame, 'x'))};
    return BuildPar(6, "0", "QKB IM HERE", args);
}

TEST(RequestSizeTest, OverTheLimitIsRefusedEvenWhenItArrivesWhole) {
    TTestServer server(
        TTestServerOptions{.Demo = true, .Threads = 2, .Log = false, .Adjust = [](TServerSettings& s) {
                               s.MaxRequestBytes = kLimit;
                           }});
    for (const std::size_t over : {std::size_t(0), std::size_t(138), std::size_t(30038)}) {
        TWireClient client;
        client.Connect(server.Port());
        client.SignOnProvider();
        const std::string request = RequestOfSize(kLimit + over);
        ASSERT_EQ(request.size(), kLimit + over);
        client.SendRaw(request);
        const TWireReply reply = client.ReadReply();
        ASSERT_TRUE(reply.Received) << over;
        if (over == 0) {
            EXPECT_EQ(reply.Text, "1");
        } else {
            EXPECT_TRUE(reply.IsError) << over;
            EXPECT_EQ(reply.Text, "The request is larger than the server accepts (65536 bytes).");
            EXPECT_TRUE(client.WaitForClose());
        }
    }
}

} // namespace
