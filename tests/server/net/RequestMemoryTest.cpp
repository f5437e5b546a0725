// What reading a request may cost the server in memory: many tiny arguments are refused at a
// bound, an allocation failure ends only its own session, an idle session holds no read space and
// a large request's memory goes back once it has been answered.
#include "AllocationCounter.h"

#include "server/TestServer.h"
#include "server/WireClient.h"

#include "broker/wire/Request.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace {

constexpr std::size_t kMiB = 1024 * 1024;

class RequestMemoryTest : public ::testing::Test {
protected:
    TTestServer Server{TTestServerOptions{.Demo = true, .Threads = 2, .Log = false, .Adjust = {}}};

    void ExpectOtherSessionServed() {
        TWireClient other;
        other.Connect(Server.Port());
        other.SignOnProvider();
        const TWireReply reply = other.Call("KDTV PATIENT", {"100"});
        ASSERT_TRUE(reply.Received);
        EXPECT_FALSE(reply.IsError) << reply.Text;
    }
};

// A call of `count` empty arguments ("4f" each): two bytes on the wire, an argument object each.
std::string ManyEmptyArguments(std::size_t count) {
    std::string request = "[QKB]11402\x01"
                          "0\x0bQKB IM HERE5";
    request.reserve(request.size() + 2 * count + 1);
    for (std::size_t i = 0; i < count; ++i)
        request += "4f";
    request += '\x04';
    return request;
}

// Sends on a thread of its own, so the test can read the server's answer while the bytes still go.
void SendWhileReading(TWireClient& client, const std::string& bytes, const std::function<void()>& read) {
    std::thread sender([&] {
        try {
            client.SendRaw(bytes);
        } catch (const std::exception&) {
            // the server closed the connection before taking everything
        }
    });
    read();
    sender.join();
}

TEST_F(RequestMemoryTest, TinyArgumentsBeforeSignOnAreRefusedWithoutBuildingThem) {
    const std::string request = ManyEmptyArguments(8 * kMiB - 100); // 16 MiB on the wire
    TWireClient client;
    client.Connect(Server.Port());
    const std::size_t before = alloc_count::LiveBytes();
    alloc_count::ResetPeak();
    SendWhileReading(client, request, [&] {
        const TWireReply reply = client.ReadReply();
        // Refused at 10,000 arguments; the rest is passed over up to the 1 MiB a stranger may
        // send, and there the connection is closed. (The refusal may be lost to the reset of a
        // connection closed while the client still sends.)
        if (reply.Received) {
            EXPECT_TRUE(reply.IsError);
            EXPECT_NE(reply.Text.find("more than 10000 arguments and list entries"), std::string::npos)
                << reply.Text;
        }
        EXPECT_TRUE(client.WaitForClose());
    });
    EXPECT_LT(alloc_count::PeakBytes() - before, 8 * kMiB);
    ExpectOtherSessionServed();
}

TEST_F(RequestMemoryTest, TinyArgumentsAfterSignOnAreBoundedInNumberAndTheSessionGoesOn) {
    const std::string request = ManyEmptyArguments(8 * kMiB - 100);
    TWireClient client;
    client.Connect(Server.Port());
    client.SignOnProvider();
    const std::size_t before = alloc_count::LiveBytes();
    alloc_count::ResetPeak();
    SendWhileReading(client, request, [&] {
        const TWireReply reply = client.ReadReply();
        ASSERT_TRUE(reply.Received);
        EXPECT_TRUE(reply.IsError);
        EXPECT_NE(reply.Text.find("more than 200000 arguments and list entries"), std::string::npos)
            << reply.Text;
    });
    // 200,000 argument objects at most, where the whole request would have been 8 million.
    EXPECT_LT(alloc_count::PeakBytes() - before, 64 * kMiB);
    const TWireReply next = client.Call("QKB IM HERE");
    ASSERT_TRUE(next.Received);
    EXPECT_EQ(next.Text, "1");
}

TEST_F(RequestMemoryTest, AllocationFailureEndsOnlyItsSession) {
    TWireClient client;
    client.Connect(Server.Port());
    client.SignOnProvider();
    std::vector<TWireArgument> args{LiteralArg(std::string(8 * kMiB, 'x'))};
    const std::string request = BuildPar(9, "0", "QKB IM HERE", args);
    alloc_count::FailAtOrAbove(4 * kMiB); // the value's growth fails half way
    SendWhileReading(client, request, [&] { EXPECT_TRUE(client.WaitForClose()); });
    alloc_count::FailAtOrAbove(0);
    ExpectOtherSessionServed();
}

TEST_F(RequestMemoryTest, IdleSessionsHoldNoReadSpace) {
    {
        TWireClient warmUp; // the workers' own read chunks are made here
        warmUp.Connect(Server.Port());
        warmUp.Call("QKB IM HERE");
    }
    constexpr int kSessions = 100;
    std::vector<std::unique_ptr<TWireClient>> clients;
    clients.reserve(kSessions);
    const std::size_t before = alloc_count::LiveBytes();
    for (int i = 0; i < kSessions; ++i) {
        clients.push_back(std::make_unique<TWireClient>());
        clients.back()->Connect(Server.Port());
    }
    const std::size_t perSession = (alloc_count::LiveBytes() - before) / kSessions;
    EXPECT_LT(perSession, 8u * 1024u) << "bytes per idle session";
}

TEST_F(RequestMemoryTest, LargeRequestMemoryGoesBackOnceAnswered) {
    TWireClient client;
    client.Connect(Server.Port());
    client.SignOnProvider();
    client.Call("QKB IM HERE");
    const std::size_t before = alloc_count::LiveBytes();
    {
        std::vector<TWireArgument> args{LiteralArg(std::string(15 * kMiB, 'x'))};
        const std::string request = BuildPar(9, "0", "QKB IM HERE", args);
        args.clear();
        client.SendRaw(request);
    }
    const TWireReply reply = client.ReadReply();
    ASSERT_TRUE(reply.Received);
    EXPECT_EQ(reply.Text, "1");
    const std::size_t after = alloc_count::LiveBytes();
    EXPECT_LT(after > before ? after - before : 0, kMiB);
}

} // namespace
