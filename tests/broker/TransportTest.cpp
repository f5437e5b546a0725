// The socket transport against a loopback peer: handshake, the resend rule, server errors,
// lost connections, stalls and the drain, replies that arrive in pieces.
#include "BrokerTestSupport.h"
#include "ScriptedPeer.h"

#include "broker/Transport.h"
#include "broker/wire/BrokerError.h"
#include "broker/wire/ErrorTable.h"
#include "broker/wire/Reply.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>

namespace {

// Short limit for the stall cases; the broker itself never goes below 30 seconds.
constexpr int kShortLimit = 1;

// One open connection for the length of a scope. The peer is declared before it in every test, so
// the disconnect in the destructor still has a peer to reach. If the connect throws, the
// constructor does not finish and the destructor does not run.
struct TConnected {
    explicit TConnected(TScriptedPeer& peer) {
        Socket = Transport.NetworkConnect(false, "127.0.0.1", 30, peer.Port());
    }
    ~TConnected() { Transport.NetworkDisconnect(Socket); }

    // The arguments are taken by value, so changes tCall makes to them stay here; the test that
    // checks such a change calls tCall directly. When tCall throws, Application and Security keep
    // the values of the previous call.
    std::string Call(const std::string& procedure, std::vector<TWireArgument> args = {}, int limit = 30) {
        std::string application;
        std::string security;
        std::string text = Transport.tCall(Socket, procedure, limit, application, security, args, "0");
        Application = application;
        Security = security;
        return text;
    }

    TQKBWinsock Transport;
    int Socket = -1;
    std::string Application;
    std::string Security;
};

// Turns the expected exception into a value, so that a test can check several of its fields. If
// the call succeeds, the test is marked as failed and a blank error comes back, which lets the
// caller's own checks run on without a crash.
EBrokerError CallFailure(TConnected& c, const std::string& procedure, int limit = 30) {
    try {
        c.Call(procedure, {}, limit);
    } catch (const EBrokerError& error) {
        return error;
    }
    ADD_FAILURE() << "the call did not fail";
    return EBrokerError("", "", 0, "");
}

// Binding with port 0 lets the system pick a free port, and getsockname reads which one it chose.
// The socket is closed without ever listening, so a connect to that port is refused.
int UnusedPort() {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t length = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &length);
    close(s);
    return ntohs(a.sin_port);
}

} // namespace

// The handshake carries three arguments: the local address as the server should see it, "0", and a
// client name that is not empty and holds no colon.
TEST(Transport, HandshakeSendsDottedLocalAddressAndClientName) {
    TScriptedPeer peer;
    TConnected c(peer);
    ASSERT_TRUE(c.Transport.IsConnected);
    EXPECT_EQ(c.Transport.IPprotocol, 4);
    // The IPv6 socket reaches the IPv4 peer through a mapped address, shown dotted.
    EXPECT_EQ(c.Transport.LocalAddress, "127.0.0.1");
    const auto connects = peer.RequestsOf("TCPConnect");
    ASSERT_EQ(connects.size(), 1u);
    const auto& args = connects[0].Request.Arguments;
    // Stops here if the count is wrong, since the lines below index all three.
    ASSERT_EQ(args.size(), 3u);
    EXPECT_EQ(args[0].Value, "127.0.0.1");
    EXPECT_EQ(args[1].Value, "0");
    EXPECT_FALSE(args[2].Value.empty());
    EXPECT_EQ(args[2].Value.find(':'), std::string::npos);
    EXPECT_EQ(connects[0].Request.CountWidth, 3);
}

TEST(Transport, ServerNamesAreResolvedAndEveryAddressTried) {
    // "localhost" may resolve to ::1 first, where the IPv4-only peer does not listen.
    for (const char* name : {"127.0.0.1", "localhost", "::ffff:127.0.0.1"}) {
        // Every name gets a new peer and transport, so one connection cannot influence the next.
        TScriptedPeer peer;
        TQKBWinsock transport;
        const int socket = transport.NetworkConnect(false, name, 30, peer.Port());
        EXPECT_TRUE(transport.IsConnected) << name;
        // Whichever name was used, the address that finally answered is shown in dotted form,
        // including the one given as an IPv6 mapped address.
        EXPECT_EQ(transport.RemoteAddress, "127.0.0.1") << name;
        transport.NetworkDisconnect(socket);
    }
}

TEST(Transport, TheConnectionIsNeverSocketZeroNorInheritedByPrograms) {
    // Started with its standard input closed, the program would get descriptor 0 for the
    // connection, which the broker reads as "no connection".
    const int savedInput = dup(STDIN_FILENO);
    ASSERT_GE(savedInput, 0);
    int socket = -1;
    bool connected = false;
    int flags = 0;
    {
        // Built while descriptor 0 is still taken, so nothing its constructor opens can land
        // there. The next descriptor opened after the close is the one at risk.
        TScriptedPeer peer;
        ::close(STDIN_FILENO);
        TQKBWinsock transport;
        try {
            socket = transport.NetworkConnect(false, "127.0.0.1", 30, peer.Port());
            connected = transport.IsConnected;
            // Read before the disconnect, since the descriptor is no longer valid afterwards.
            flags = fcntl(socket, F_GETFD);
            transport.NetworkDisconnect(socket);
        } catch (const EBrokerError& error) {
            ADD_FAILURE() << error.what();
        }
    }
    // Puts the saved input back on descriptor 0. The checks wait until this is done.
    dup2(savedInput, STDIN_FILENO);
    ::close(savedInput);
    EXPECT_GT(socket, 0);
    EXPECT_TRUE(connected);
    // fcntl answers -1 on failure, a value with every bit set, so the mask alone would pass. The
    // test for a non-negative result rules that out.
    EXPECT_TRUE(flags >= 0 && (flags & FD_CLOEXEC) != 0);
}

// The peer completes the TCP connection but answers the handshake with a text the transport does
// not accept. That is raised as a server error of the NetCall step, and the transport stays
// unconnected.
TEST(Transport, HandshakeOtherThanAcceptIsAServerError) {
    TScriptedPeer peer([](const TParsedRequest& r) -> std::optional<PeerAction> {
        if (r.Kind == TRequestKind::Connect) {
            return ReplyData("go away");
        }
        // An empty optional leaves the request to the peer's standard answer, so a script names
        // just the requests it wants to change.
        return std::nullopt;
    });
    TQKBWinsock transport;
    try {
        transport.NetworkConnect(false, "127.0.0.1", 30, peer.Port());
        FAIL() << "a refused handshake connected";
    } catch (const EBrokerError& error) {
        EXPECT_EQ(error.Code, kCodeServerError);
        EXPECT_EQ(error.Action, "NetCall");
        EXPECT_STREQ(error.what(),
                     "Error encountered.\r\nFunction was: NetCall\r\nError was: M Error - Use ^ZQLG");
    }
    EXPECT_FALSE(transport.IsConnected);
}

// This one answer is treated differently from other refusals: NetworkConnect returns without
// raising. The caller has to look at IsConnected, because the returned socket cannot be used.
TEST(Transport, ConnectionLostHandshakeLeavesNoUsableSocket) {
    TScriptedPeer peer([](const TParsedRequest& r) -> std::optional<PeerAction> {
        if (r.Kind == TRequestKind::Connect) {
            return ReplyData("(connection lost)");
        }
        return std::nullopt;
    });
    TQKBWinsock transport;
    const int socket = transport.NetworkConnect(false, "127.0.0.1", 30, peer.Port());
    EXPECT_FALSE(transport.IsConnected);
    std::string application;
    std::string security;
    std::vector<TWireArgument> none;
    try {
        // The call fails at its send step, before any reply could be awaited.
        transport.tCall(socket, "X", 30, application, security, none, "0");
        FAIL() << "a call on a lost handshake went through";
    } catch (const EBrokerError& error) {
        EXPECT_EQ(error.Action, "send");
        EXPECT_EQ(error.Code, 10038);
    }
}

// The transport runs on POSIX sockets but reports Winsock numbers and names, so a refused
// connection appears as 10061 with its WSA text. Code that handles errors must compare with those,
// not with errno values.
TEST(Transport, RefusedConnectionIsReportedByTheConnectStep) {
    TQKBWinsock transport;
    try {
        transport.NetworkConnect(false, "127.0.0.1", 30, UnusedPort());
        FAIL() << "connected to a closed port";
    } catch (const EBrokerError& error) {
        EXPECT_EQ(error.Action, "WSAConnectByName");
        EXPECT_EQ(error.Code, 10061);
        EXPECT_EQ(error.Mnemonic, "WSAECONNREFUSED - Connection refused.");
    }
}

// The "U411" resend rule: the same request again, at most four sends in all.
struct ResendCase {
    // How many times the peer answers "U411" before it gives a proper reply.
    int IncompleteReplies;
    // One more than the incomplete replies, but at most four: one incomplete reply means two
    // sends, three mean four, and nine still mean four.
    int ExpectedSends;
    bool Fails;
};

class TransportResend : public ::testing::TestWithParam<ResendCase> {};

TEST_P(TransportResend, ResendsUpToFourTimes) {
    const ResendCase c = GetParam();
    // Declared before the peer, whose script holds a reference to it, so that it outlives the
    // peer.
    std::atomic<int> seen{0};
    TScriptedPeer peer([&](const TParsedRequest& r) -> std::optional<PeerAction> {
        if (r.Procedure != "PING") {
            return std::nullopt;
        }
        // With three incomplete replies the counter gives 1, 2 and 3, all answered "U411", and the
        // fourth send gets "pong". With four, the last permitted send is incomplete too and the
        // call fails.
        return ++seen <= c.IncompleteReplies ? ReplyData("", "", "U411") : ReplyData("pong");
    });
    TConnected conn(peer);
    if (c.Fails) {
        const EBrokerError error = CallFailure(conn, "PING");
        EXPECT_EQ(error.Code, kCodeIncompleteReads);
        EXPECT_EQ(error.Action, "Repeated Incomplete Reads on the server");
        EXPECT_EQ(error.Mnemonic, "Server unable to read input data correctly.");
    } else {
        EXPECT_EQ(conn.Call("PING"), "pong");
    }
    // Counted at the peer, so sends beyond the limit would show even if the caller saw the right
    // result.
    EXPECT_EQ(peer.CountOf("PING"), c.ExpectedSends);
    // Every resend is byte for byte the first request.
    const auto pings = peer.RequestsOf("PING");
    for (const auto& p : pings) {
        EXPECT_EQ(p.Raw, pings.front().Raw);
    }
}

// The cases stand on both sides of the limit: three incomplete replies are the most that still
// succeed, four the fewest that fail. Nine shows that the count of sends does not grow further.
INSTANTIATE_TEST_SUITE_P(Cases, TransportResend,
                         ::testing::Values(ResendCase{4, 4, true}, ResendCase{9, 4, true},
                                           ResendCase{1, 2, false}, ResendCase{3, 4, false},
                                           ResendCase{0, 1, false}),
                         [](const ::testing::TestParamInfo<ResendCase>& info) {
                             // Test names may hold letters, digits and underscores and must be
                             // unique, so they are built from the count and the outcome, as in
                             // "4IncompleteRepliesFail".
                             return std::to_string(info.param.IncompleteReplies) + "IncompleteReplies" +
                                    (info.param.Fails ? "Fail" : "ThenPass");
                         });

// For an error reported by the server, its own text takes the place of the function name, both in
// Action and in the message, while the code and the last line stay the same for all such errors.
TEST(Transport, ServerErrorCarriesTheServerTextAsAction) {
    TScriptedPeer peer([](const TParsedRequest& r) -> std::optional<PeerAction> {
        if (r.Procedure == "BAD") {
            return ReplyError("Remote Procedure 'BAD' doesn't exist on the server.");
        }
        return std::nullopt;
    });
    TConnected conn(peer);
    const EBrokerError error = CallFailure(conn, "BAD");
    EXPECT_EQ(error.Code, kCodeServerError);
    EXPECT_EQ(error.Action, "Remote Procedure 'BAD' doesn't exist on the server.");
    EXPECT_STREQ(error.what(),
                 "Error encountered.\r\nFunction was: Remote Procedure 'BAD' doesn't exist on the server.\r\n"
                 "Error was: M Error - Use ^ZQLG");
    // The connection survives a server-side error.
    EXPECT_EQ(conn.Call("OTHER"), "");
}

// Replies that stop short: the peer closes after part of a reply.
struct CutCase {
    const char* Name;
    // A std::string rather than a C string, because replies contain zero bytes that would end a C
    // string early.
    std::string Bytes;
};

class TransportCut : public ::testing::TestWithParam<CutCase> {};

// Wherever the reply breaks off, the caller sees the same "connection lost" error.
TEST_P(TransportCut, PeerClosingMidReplyIsConnectionLost) {
    const std::string bytes = GetParam().Bytes;
    TScriptedPeer peer([&](const TParsedRequest& r) -> std::optional<PeerAction> {
        if (r.Procedure == "CUT") {
            // Sends exactly the given bytes, with nothing added to complete them, and then closes.
            PeerAction a{bytes};
            a.CloseAfter = true;
            return a;
        }
        return std::nullopt;
    });
    TConnected conn(peer);
    const EBrokerError error = CallFailure(conn, "CUT");
    EXPECT_EQ(error.Action, "connection lost");
    // No drain is pending: with the connection gone, no late bytes can follow.
    EXPECT_FALSE(conn.Transport.xFlush);
}

// One cut for each stage of reading: within the data, within a segment whose length byte promises
// five bytes when two arrive, and before the first byte. The segment literal is written in two
// pieces because the compiler would otherwise read the letters a and b as further hex digits of
// the escape.
INSTANTIATE_TEST_SUITE_P(Cases, TransportCut,
                         ::testing::Values(CutCase{"InData", std::string("\0\0half of the da", 17)},
                                           CutCase{"InSegment", std::string("\x05"
                                                                            "ab",
                                                                            3)},
                                           CutCase{"BeforeAnything", std::string()}),
                         [](const auto& info) { return std::string(info.param.Name); });

// A time-out leaves a reply owed on a connection that is still open. If it were not thrown away,
// the next call would take it for its own answer. xFlush records the debt, and the next call reads
// the old reply to its end before sending.
TEST(Transport, StalledPeerTimesOutAndTheNextCallDrainsTheLateReply) {
    TScriptedPeer peer([](const TParsedRequest& r) -> std::optional<PeerAction> {
        if (r.Procedure == "SLOW") {
            PeerAction late = ReplyData("late answer");
            // The peer keeps this reply back until ReleaseHeld, so the time-out does not depend on
            // how fast the machine is.
            late.Hold = true;
            return late;
        }
        if (r.Procedure == "NEXT") {
            return ReplyData("next answer");
        }
        return std::nullopt;
    });
    TConnected conn(peer);
    const EBrokerError error = CallFailure(conn, "SLOW", kShortLimit);
    EXPECT_EQ(error.Code, kCodeTimedOut);
    EXPECT_EQ(error.Action, "recv");
    EXPECT_EQ(error.Mnemonic, "WSAETIMEDOUT - Connection timed out.");
    EXPECT_TRUE(conn.Transport.xFlush);

    peer.ReleaseHeld(); // the old reply is now in transit
    // Getting "next answer" and not "late answer" proves that the old reply was read and dropped
    // first.
    EXPECT_EQ(conn.Call("NEXT", {}, kShortLimit), "next answer");
    EXPECT_FALSE(conn.Transport.xFlush);
}

// When the owed reply does not come within the next call's limit either, that call times out in
// the drain. It is not sent, and the debt stays recorded for the call after it.
TEST(Transport, PeerThatStaysSilentFailsTheDrainToo) {
    TScriptedPeer peer([](const TParsedRequest& r) -> std::optional<PeerAction> {
        // Applies to calls alone, so the handshake gets its normal answer and the connection can
        // be made.
        if (r.Kind == TRequestKind::Call) {
            PeerAction never = ReplyData("never");
            never.Hold = true;
            return never;
        }
        return std::nullopt;
    });
    TConnected conn(peer);
    EXPECT_EQ(CallFailure(conn, "SLOW", kShortLimit).Code, kCodeTimedOut);
    // Nothing arrives while draining: the next call fails the same way before sending.
    EXPECT_EQ(CallFailure(conn, "NEXT", kShortLimit).Code, kCodeTimedOut);
    EXPECT_EQ(peer.CountOf("NEXT"), 0);
    EXPECT_TRUE(conn.Transport.xFlush);
}

TEST(Transport, TheTimeLimitBoundsTheWholeCallHoweverTheReplyTrickles) {
    // Forty bytes a tenth of a second apart: the peer is never silent for the limit, but the
    // reply as a whole takes four times as long.
    TScriptedPeer peer([](const TParsedRequest& r) -> std::optional<PeerAction> {
        if (r.Procedure == "STREAM") {
            PeerAction a = ReplyData(std::string(36, 's'));
            a.Trickle = true;
            // Each pause is a tenth of the one-second limit. A limit counted afresh for every read
            // would not run out; one counted from the start of the call does.
            a.TrickleDelayMs = 100;
            return a;
        }
        return std::nullopt;
    });
    TConnected conn(peer);
    const EBrokerError error = CallFailure(conn, "STREAM", kShortLimit);
    EXPECT_EQ(error.Code, kCodeTimedOut);
    EXPECT_EQ(error.Action, "recv");
    EXPECT_TRUE(conn.Transport.xFlush) << "the rest of the reply is drained before the next call";
}

// The cap keeps a server that sends without end from filling the memory. Going over it ends the
// connection as well, since the rest of such a reply has no known end to drain to.
TEST(Transport, AReplyLargerThanTheLimitFailsTheCallAndTheConnection) {
    // The cap is static and shared by all transports, so the old value is kept and put back at the
    // end for the other tests.
    const std::size_t saved = TQKBWinsock::MaxReplyBytes();
    TQKBWinsock::SetMaxReplyBytes(1024 * 1024);
    // Segments, then data that never ends.
    TScriptedPeer peer([](const TParsedRequest& r) -> std::optional<PeerAction> {
        if (r.Procedure == "ENDLESS") {
            PeerAction a;
            // Two empty segments, then 3 MiB of data without an end mark against a cap of 1 MiB,
            // so reading can stop at nothing but the cap.
            a.Bytes = std::string("\0\0", 2) + std::string(3 * 1024 * 1024, 'x');
            return a;
        }
        return std::nullopt;
    });
    {
        TConnected conn(peer);
        const EBrokerError error = CallFailure(conn, "ENDLESS");
        EXPECT_EQ(error.Code, 10040);
        EXPECT_EQ(error.Mnemonic, "WSAEMSGSIZE - Message too long.");
        // The cap set above, 1024 * 1024, appears in the error text as 1048576 bytes.
        EXPECT_NE(error.Action.find("larger than 1048576 bytes"), std::string::npos) << error.Action;
        // The connection is shut: the next call fails at once with a code that drops it.
        const EBrokerError next = CallFailure(conn, "NEXT");
        // A range rather than a single code, because the exact error reported for a shut socket is
        // not what matters here. Any code within it makes the broker give up the connection.
        EXPECT_GE(next.Code, 10050);
        EXPECT_LE(next.Code, 10058);
        EXPECT_EQ(peer.CountOf("NEXT"), 0);
    }
    TQKBWinsock::SetMaxReplyBytes(saved);
}

// Replies the transport must read whole, however they arrive.
struct ReadCase {
    const char* Name;
    std::string Bytes;
    // Sends the reply in small pieces, so the reader has to keep its place between reads, inside
    // segments as well as in the text.
    bool Trickle;
    std::string Text;
    std::string Security;
    std::string Application;
};

class TransportRead : public ::testing::TestWithParam<ReadCase> {};

// The three parts of a reply come back separately: the text as the result, the security and
// application segments beside it.
TEST_P(TransportRead, ReadsTheWholeReply) {
    const ReadCase c = GetParam();
    TScriptedPeer peer([&](const TParsedRequest& r) -> std::optional<PeerAction> {
        if (r.Procedure == "READ") {
            PeerAction a{c.Bytes};
            a.Trickle = c.Trickle;
            return a;
        }
        return std::nullopt;
    });
    TConnected conn(peer);
    // This has to come first, as the call is what fills Security and Application for the two
    // checks after it.
    EXPECT_EQ(conn.Call("READ"), c.Text);
    EXPECT_EQ(conn.Security, c.Security);
    EXPECT_EQ(conn.Application, c.Application);
}

// Besides ordinary replies, the cases cover one with just an end mark, one that arrives in pieces,
// one of 100000 characters, and one with a zero byte inside the data. In that last case the text
// ends at the zero: "ab" is returned and "cd" is dropped.
INSTANTIATE_TEST_SUITE_P(
    Cases, TransportRead,
    ::testing::Values(ReadCase{"OnlyEndMark", BuildReply(""), false, "", "", ""},
                      ReadCase{"Lines", BuildReply("a\r\nb"), false, "a\r\nb", "", ""},
                      ReadCase{"ByteByByte", BuildReply("slow text", "sec", "app"), true, "slow text", "sec",
                               "app"},
                      ReadCase{"ZeroByteEndsText", std::string("\0\0ab\0cd\x04", 8), false, "ab", "", ""},
                      ReadCase{"LongerThanOneChunk", BuildReply(std::string(100000, 'x')), false,
                               std::string(100000, 'x'), "", ""}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(Transport, RequestCarriesArgumentsAndEmptyListValuesComeBackAsByteOne) {
    TScriptedPeer peer;
    TConnected conn(peer);
    std::vector<TWireArgument> args(3);
    // One argument of each kind that matters: a literal, an undefined one that must be skipped,
    // and a list whose second entry is empty.
    args[0] = {TParamType::literal, "12", {}};
    args[1] = {TParamType::undefined, "", {}};
    args[2] = {TParamType::list, "", {{"A", "1"}, {"B", ""}}};
    std::string application;
    std::string security;
    // Called directly and not through Call, which would pass a copy and hide the change made to
    // the list.
    conn.Transport.tCall(conn.Socket, "ARGS", 30, application, security, args, "0");
    // The caller's vector is altered in place: the empty value of "B" now holds byte 1. The
    // undefined argument keeps its place in the vector although it is not sent.
    EXPECT_EQ(args[2].Entries[1].Value, std::string(1, '\x01'));
    const auto sent = peer.RequestsOf("ARGS");
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_EQ(sent[0].Request.Arguments.size(), 2u); // the undefined argument left no trace
    EXPECT_EQ(sent[0].Request.Arguments[0].Value, "12");
    EXPECT_EQ(sent[0].Request.Arguments[1].Entries.size(), 2u);
}

// The destructor of TConnected disconnects again after the explicit disconnect here, so a second
// call must be harmless and silent.
TEST(Transport, DisconnectSendsTheGoodbyeOnce) {
    TScriptedPeer peer;
    {
        TConnected conn(peer);
        conn.Transport.NetworkDisconnect(conn.Socket);
        EXPECT_FALSE(conn.Transport.IsConnected);
    } // a second disconnect (the destructor) sends nothing more
    // Waits for the goodbye to arrive, as the peer may read it after the disconnect has returned.
    EXPECT_TRUE(WaitUntil([&] { return peer.CountOf("#BYE#") == 1; }));
    EXPECT_EQ(peer.CountOf("#BYE#"), 1);
}

// How the addresses of the handshake are written.
TEST(Transport, AddressTexts) {
    const unsigned char v4[] = {10, 0, 12, 255};
    EXPECT_EQ(AddressText(v4, 4), "10.0.12.255");
    // Ten zero bytes and two of 0xff mark an IPv4 address carried in IPv6 form. Just the last four
    // bytes are written, dotted.
    const unsigned char mapped[] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 192, 168, 1, 20};
    EXPECT_EQ(AddressText(mapped, 16), "192.168.1.20");
    // A true IPv6 address is written in full: eight groups of four upper-case hex digits, with
    // leading zeros and without "::". The bytes 0 and 0xab become "00AB".
    const unsigned char v6[] = {0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xab, 0, 1};
    EXPECT_EQ(AddressText(v6, 16), "2001:0DB8:0000:0000:0000:0000:00AB:0001");
    // Mostly zeros, but without the two 0xff bytes, so it must not be taken for a mapped address
    // and written as 0.0.0.1.
    const unsigned char loopback6[] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    EXPECT_EQ(AddressText(loopback6, 16), "0000:0000:0000:0000:0000:0000:0000:0001");
}
