// Requests the server refuses, against the server program: the rest of a request that does not
// parse is not answered byte 4 by byte 4 (a few refusals close the connection), and the log names
// the reason a refused connection was closed for.
#include "server/ServerProcess.h"
#include "server/WireClient.h"

#include "broker/wire/Request.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#ifndef TAVREL_SERVER_EXE
#error "the refusal tests run the server program: TAVREL_SERVER_EXE names it"
#endif

namespace {

constexpr std::size_t kMebibyte = 1024 * 1024;

// Waits (a few seconds at most) for the server's log to hold `text`.
bool LogShows(const TServerProcess& server, const std::string& text) {
    for (int i = 0; i < 100; ++i) {
        if (server.Log().find(text) != std::string::npos)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// Reads replies until the server closes the connection; how many came (at most `most`).
int RepliesUntilClosed(TWireClient& client, int most) {
    int replies = 0;
    while (replies < most && client.ReadReply().Received)
        ++replies;
    return replies;
}

TEST(RefusedRequestTest, TheRestOfABadRequestIsNotAnsweredByteByByte) {
    TServerProcess server(TAVREL_SERVER_EXE, {});
    ASSERT_TRUE(server.Running()) << server.Log();
    struct TCase {
        const char* Name;
        bool Handshake;
        std::string Stream;
    };
    const TCase cases[] = {
        // A request that does not parse, followed by a mebibyte of end bytes.
        {"end bytes", true, "hello server\x04" + std::string(kMebibyte, '\x04')},
        // Calls before the handshake are refused as well.
        {"calls before the handshake", false,
         [] {
             std::vector<TWireArgument> none;
             std::string calls;
             while (calls.size() < kMebibyte)
                 calls += BuildPar(3, "0", "QKB IM HERE", none);
             return calls;
         }()},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TWireClient client;
        client.ReceiveTimeoutSeconds = 5;
        client.Connect(server.Port(), c.Handshake);
        std::thread sender([&client, &c] {
            try {
                client.SendRaw(c.Stream);
            } catch (const std::exception&) {
                // The server closed the connection before all of it went out.
            }
        });
        const int replies = RepliesUntilClosed(client, 100);
        sender.join();
        EXPECT_GE(replies, 1);
        EXPECT_LE(replies, 3) << "the rest of a refused request was answered request by request";
    }
    EXPECT_TRUE(LogShows(server, "closed (3 requests refused")) << server.Log();

    // The server still serves.
    TWireClient other;
    other.Connect(server.Port());
    EXPECT_EQ(other.Call("QKB IM HERE").Text, "1");
}

TEST(RefusedRequestTest, ASessionClosedForARefusalIsLoggedWithItsReason) {
    TServerProcess server(TAVREL_SERVER_EXE, {});
    ASSERT_TRUE(server.Running()) << server.Log();
    {
        // Before sign-on a request may be at most 1 MiB.
        TWireClient client;
        client.Connect(server.Port());
        std::vector<TWireArgument> args{LiteralArg(std::string(kMebibyte, 'x'))};
        client.SendRaw(BuildPar(7, "0", "QKB IM HERE", args));
        const TWireReply reply = client.ReadReply();
        ASSERT_TRUE(reply.Received);
        EXPECT_EQ(reply.Text, "The request is larger than the server accepts (1048576 bytes).");
        EXPECT_TRUE(client.WaitForClose());
    }
    EXPECT_TRUE(LogShows(server, "closed (request larger than 1048576 bytes)")) << server.Log();
    EXPECT_EQ(server.Log().find("closed (goodbye)"), std::string::npos) << server.Log();
    {
        TWireClient client;
        client.Connect(server.Port());
        EXPECT_TRUE(client.Goodbye().Received);
        EXPECT_TRUE(client.WaitForClose());
    }
    EXPECT_TRUE(LogShows(server, "closed (goodbye)")) << server.Log();
}

} // namespace
