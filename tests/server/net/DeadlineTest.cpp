// Deadlines of a connection, with short settings: a request that trickles in is cut off at its own
// deadline however steadily its bytes come, a connection that never signs on is closed, and a
// signed-on one is not.
#include "server/TestServer.h"
#include "server/WireClient.h"

#include "broker/wire/Request.h"

#include <gtest/gtest.h>

namespace {

TTestServerOptions ShortDeadlines() {
    return TTestServerOptions{.Demo = true, .Threads = 2, .Log = false, .Adjust = [](TServerSettings& s) {
                                  s.RequestDeadline = std::chrono::seconds(1);
                                  s.SignOnDeadline = std::chrono::seconds(1);
                              }};
}

TEST(DeadlineTest, TrickledRequestIsCutOffAtItsDeadline) {
    TTestServer server(
        TTestServerOptions{.Demo = true, .Threads = 2, .Log = false, .Adjust = [](TServerSettings& s) {
                               s.RequestDeadline = std::chrono::seconds(1);
                           }});
    TWireClient client;
    client.ReceiveTimeoutSeconds = 1; // each wait for the close below also paces the bytes
    client.Connect(server.Port());
    client.SignOnProvider();
    std::vector<TWireArgument> args{LiteralArg(std::string(200, 'x'))};
    const std::string request = BuildPar(4, "0", "QKB IM HERE", args);
    bool closed = false;
    for (std::size_t i = 0; i < 30 && !closed; ++i) {
        try {
            client.SendRaw(request.substr(i, 1)); // one byte, then a quiet second
        } catch (const std::exception&) {
            closed = true;
            break;
        }
        closed = client.WaitForClose();
    }
    EXPECT_TRUE(closed) << "a request trickling in byte by byte was never cut off";
}

TEST(DeadlineTest, ConnectionNotSignedOnIsClosedAndASignedOnOneIsNot) {
    TTestServer server(ShortDeadlines());
    TWireClient stranger;
    stranger.Connect(server.Port()); // handshake only
    TWireClient clinician;
    clinician.ReceiveTimeoutSeconds = 3;
    clinician.Connect(server.Port());
    clinician.SignOnProvider();
    EXPECT_TRUE(stranger.WaitForClose());
    // Three quiet seconds, three times the sign-on deadline: still open and served.
    EXPECT_FALSE(clinician.WaitForClose());
    const TWireReply reply = clinician.Call("KDTV PATIENT", {"100"});
    ASSERT_TRUE(reply.Received);
    EXPECT_FALSE(reply.IsError) << reply.Text;
}

TEST(DeadlineTest, WholeRequestsInTimeAreServed) {
    TTestServer server(ShortDeadlines());
    TWireClient client;
    client.Connect(server.Port());
    client.SignOnProvider();
    std::vector<TWireArgument> args{LiteralArg("100")};
    const std::string request = BuildPar(4, "0", "KDTV PATIENT", args);
    client.SendRaw(request.substr(0, 10));
    client.SendRaw(request.substr(10));
    const TWireReply reply = client.ReadReply();
    ASSERT_TRUE(reply.Received);
    EXPECT_FALSE(reply.IsError) << reply.Text;
}

} // namespace
