// The framed protocol from the server's side: handshake, calls, goodbye, and input that does not
// parse, is too large or never ends. A bad client must never stop the server serving others.
#include "server/TestServer.h"
#include "server/WireClient.h"

#include "broker/wire/Request.h"
#include "broker/wire/Scramble.h"

#include <gtest/gtest.h>

#include <random>

namespace {

class ProtocolTest : public ::testing::Test {
protected:
    TTestServer Server{
        TTestServerOptions{.Demo = true, .Threads = 2, .Log = false, .Adjust = [](TServerSettings& s) {
                               s.MaxRequestBytes = 64 * 1024;
                           }}};

    // A second, well-behaved session that signs on and reads: the proof that the server still serves.
    void ExpectOtherSessionServed() {
        TWireClient other;
        other.Connect(Server.Port());
        other.SignOnProvider();
        const TWireReply reply = other.Call("KDTV PATIENT", {"100"});
        ASSERT_TRUE(reply.Received);
        EXPECT_FALSE(reply.IsError) << reply.Text;
        EXPECT_EQ(reply.Text.substr(0, 14), "100^DOE,JOHN Q");
    }
};

TEST_F(ProtocolTest, HandshakeAcceptsAndGoodbyeRepliesThenCloses) {
    TWireClient client;
    client.Connect(Server.Port()); // throws unless the reply is "accept"
    const TWireReply bye = client.Goodbye();
    EXPECT_TRUE(bye.Received);
    EXPECT_FALSE(bye.IsError);
    EXPECT_TRUE(client.WaitForClose());
}

TEST_F(ProtocolTest, CallBeforeHandshakeIsRefused) {
    TWireClient client;
    client.Connect(Server.Port(), /*handshake=*/false);
    const TWireReply reply = client.Call("QKB IM HERE");
    ASSERT_TRUE(reply.Received);
    EXPECT_TRUE(reply.IsError);
    EXPECT_NE(reply.Text.find("handshake"), std::string::npos) << reply.Text;
}

TEST_F(ProtocolTest, EveryCountWidthAndArgumentKindIsRead) {
    // "JVS DIVISION SET" reads a literal; "QKB IM HERE" takes none; a list and an undefined argument
    // between literals must parse without disturbing the others.
    for (int width : {3, 4, 5, 9}) {
        SCOPED_TRACE("count width " + std::to_string(width));
        TWireClient client;
        client.CountWidth = width;
        client.Connect(Server.Port());
        ASSERT_TRUE(client.SignOn("PROV1234", "PROV1234!!"));
        std::vector<TWireArgument> args;
        args.push_back(LiteralArg("KDTV GUI VERSION"));
        TWireArgument undefined;
        undefined.PType = TParamType::undefined;
        args.push_back(undefined);
        args.push_back(ListArg({{"1", "a"}, {"2", ""}}));
        TWireArgument reference;
        reference.PType = TParamType::reference;
        reference.Value = "X";
        args.push_back(reference);
        ASSERT_TRUE(client.CreateContext());
        const TWireReply reply = client.Call("KDWU PARAM", args);
        ASSERT_TRUE(reply.Received);
        EXPECT_FALSE(reply.IsError) << reply.Text;
        EXPECT_FALSE(reply.Text.empty());
        EXPECT_EQ(client.Call("QKB IM HERE").Text, "1");
    }
}

TEST_F(ProtocolTest, UnknownProcedureGetsAnErrorNamingIt) {
    TWireClient client;
    client.Connect(Server.Port());
    const TWireReply reply = client.Call("KDTV NO SUCH THING");
    EXPECT_TRUE(reply.IsError);
    EXPECT_NE(reply.Text.find("KDTV NO SUCH THING"), std::string::npos);
    EXPECT_EQ(client.Call("QKB IM HERE").Text, "1");
}

#define RAW(text) std::string(text, sizeof(text) - 1)

struct TBadInput {
    const char* Name;
    std::string Bytes;
};

class ProtocolBadInputTest : public ProtocolTest, public ::testing::WithParamInterface<TBadInput> {};

// Requests that end with byte 4 but do not parse: the reply names the fault and the same session
// goes on with the next request.
TEST_P(ProtocolBadInputTest, GetsAnErrorReplyAndTheSessionSurvives) {
    TWireClient client;
    client.Connect(Server.Port());
    client.SendRaw(GetParam().Bytes);
    const TWireReply reply = client.ReadReply();
    ASSERT_TRUE(reply.Received);
    EXPECT_TRUE(reply.IsError || reply.Application == "U411") << reply.Text;
    EXPECT_EQ(client.Call("QKB IM HERE").Text, "1");
    ExpectOtherSessionServed();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProtocolBadInputTest,
    ::testing::Values(TBadInput{"garbage", RAW("hello server\x04")},
                      TBadInput{"wrong_prefix", RAW("[XYZ]11302\x01"
                                                    "0\x03"
                                                    "ABC54f\x04")},
                      TBadInput{"bad_argument_kind", RAW("[QKB]11302\x01"
                                                         "0\x0bQKB IM HERE5"
                                                         "9003abcf\x04")},
                      // A count that claims more characters than were sent before the byte 4.
                      TBadInput{"oversized_count", RAW("[QKB]11302\x01"
                                                       "0\x0bQKB IM HERE5"
                                                       "0999abcf\x04")},
                      TBadInput{"only_the_end_byte", RAW("\x04")}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(ProtocolTest, MalformedRequestSplitAcrossSendsIsSkippedToItsEnd) {
    TWireClient client;
    client.Connect(Server.Port());
    client.SendRaw("not a request at all, and it goes on");
    const TWireReply reply = client.ReadReply();
    ASSERT_TRUE(reply.Received);
    EXPECT_TRUE(reply.IsError);
    client.SendRaw(RAW(" ... still the same bad request\x04"));
    EXPECT_EQ(client.Call("QKB IM HERE").Text, "1");
}

TEST_F(ProtocolTest, RequestLargerThanTheLimitIsRefusedAndTheConnectionClosed) {
    TWireClient client;
    client.Connect(Server.Port());
    ASSERT_TRUE(client.SignOn("PROV1234", "PROV1234!!"));
    client.CountWidth = 6;
    std::vector<TWireArgument> args{LiteralArg(std::string(100 * 1024, 'x'))};
    std::string request = BuildPar(6, "0", "QKB IM HERE", args);
    client.SendRaw(request.substr(0, request.size() - 1)); // no end byte: the server must not wait for ever
    const TWireReply reply = client.ReadReply();
    ASSERT_TRUE(reply.Received);
    EXPECT_TRUE(reply.IsError);
    EXPECT_NE(reply.Text.find("larger"), std::string::npos) << reply.Text;
    EXPECT_TRUE(client.WaitForClose());
    ExpectOtherSessionServed();
}

TEST_F(ProtocolTest, HalfSentRequestDoesNotStallOtherSessions) {
    TWireClient stalled;
    stalled.Connect(Server.Port());
    std::vector<TWireArgument> args{LiteralArg("100")};
    const std::string request = BuildPar(3, "0", "KDTV PATIENT", args);
    stalled.SendRaw(request.substr(0, request.size() / 2));
    ExpectOtherSessionServed();
    // The rest arrives late and the call is still answered.
    stalled.SendRaw(request.substr(request.size() / 2));
    const TWireReply reply = stalled.ReadReply();
    ASSERT_TRUE(reply.Received);
    EXPECT_TRUE(reply.IsError); // not signed on: refused, but read correctly
}

TEST_F(ProtocolTest, PipelinedRequestsAreAnsweredInOrder) {
    TWireClient client;
    client.Connect(Server.Port());
    std::vector<TWireArgument> none;
    std::vector<TWireArgument> patient{LiteralArg("100")};
    client.SendRaw(BuildPar(3, "0", "QKB IM HERE", none) + BuildPar(3, "0", "KDTV PATIENT", patient) +
                   BuildPar(3, "0", "QKB IM HERE", none));
    EXPECT_EQ(client.ReadReply().Text, "1");
    EXPECT_TRUE(client.ReadReply().IsError);
    EXPECT_EQ(client.ReadReply().Text, "1");
}

TEST(ProtocolIdleTest, IdleSessionIsClosed) {
    TTestServer server(
        TTestServerOptions{.Demo = false, .Threads = 1, .Log = false, .Adjust = [](TServerSettings& s) {
                               s.IdleLimit = std::chrono::seconds(1);
                           }});
    TWireClient client;
    client.Connect(server.Port());
    EXPECT_TRUE(client.WaitForClose());
}

} // namespace

namespace {

// Random input: garbage, requests cut short, good headers with random tails, each ended by byte 4.
// Every one gets an answer of some kind, and afterwards the server still serves a proper session.
// A connection is closed after its third refused request, so two go over each connection.
TEST(ProtocolFuzzTest, RandomInputAlwaysGetsAnAnswerAndTheServerGoesOn) {
    TTestServer server;
    std::mt19937 random(20261221);
    std::vector<TWireArgument> args{LiteralArg("100"), ListArg({{"0", "a"}, {"1", ""}})};
    const std::string good = BuildPar(3, "0", "KDTV PATIENT", args);
    auto bytes = [&](std::size_t n) {
        std::string s;
        for (std::size_t i = 0; i < n; ++i) {
            char c = static_cast<char>(random() % 256);
            s += c == '\x04' ? 'x' : c;
        }
        return s;
    };
    TWireClient client;
    for (int round = 0; round < 60; ++round) {
        if (round % 2 == 0) {
            client.Close();
            client.Connect(server.Port());
        }
        std::string input;
        switch (round % 3) {
        case 0:
            input = bytes(1 + random() % 200);
            break;
        case 1:
            input = good.substr(0, 1 + random() % (good.size() - 1));
            break;
        default:
            input = good.substr(0, 17) + bytes(random() % 40);
            break;
        }
        input += '\x04';
        client.SendRaw(input);
        const TWireReply reply = client.ReadReply();
        ASSERT_TRUE(reply.Received) << "round " << round;
        EXPECT_TRUE(reply.IsError || reply.Application == "U411" || !reply.Text.empty()) << "round " << round;
    }
    EXPECT_EQ(client.Call("QKB IM HERE").Text, "1");
    TWireClient other;
    other.Connect(server.Port());
    other.SignOnProvider();
    EXPECT_EQ(other.Call("KDTV PATIENT", {"100"}).Text.substr(0, 3), "100");
}

} // namespace
