// Connections that never sign on, against the server program: they may take only part of the
// places (the rest stays for signed-on sessions), and one that has not begun to sign on is closed
// within seconds, not at the sign-on deadline.
#include "server/ServerProcess.h"
#include "server/WireClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <thread>

#ifndef TAVREL_SERVER_EXE
#error "the connection tests run the server program: TAVREL_SERVER_EXE names it"
#endif

namespace {

const std::vector<std::string> kQuickHashes = {"--demo", "--hash-ops", "1", "--hash-mem-kib", "8"};

// Connects with the handshake; the server's error text, or "" when admitted.
std::string ConnectOutcome(TWireClient& client, unsigned short port) {
    try {
        client.Connect(port);
        return {};
    } catch (const std::runtime_error& e) {
        return e.what();
    }
}

TEST(WaitingConnectionTest, StrangersTakeOnlyTheirShareOfThePlaces) {
    std::vector<std::string> options = kQuickHashes;
    options.insert(options.end(), {"--max-connections", "8"}); // a quarter kept: 6 for strangers
    TServerProcess server(TAVREL_SERVER_EXE, options);
    ASSERT_TRUE(server.Running()) << server.Log();
    const std::string full = "handshake refused: The server has too many connections not signed on (6); try "
                             "again later.";

    std::vector<std::unique_ptr<TWireClient>> strangers;
    for (int i = 0; i < 6; ++i) {
        strangers.push_back(std::make_unique<TWireClient>());
        ASSERT_EQ(ConnectOutcome(*strangers.back(), server.Port()), "") << i;
    }
    TWireClient refused;
    EXPECT_EQ(ConnectOutcome(refused, server.Port()), full);

    // A place a stranger gives up is taken by a clinician, who signs on: his session no longer
    // counts among the strangers', so one more stranger gets in, and the next is refused again.
    strangers.front()->Goodbye();
    strangers.front()->Close();
    TWireClient clinician;
    std::string outcome = "never tried";
    for (int attempt = 0; attempt < 100 && !outcome.empty(); ++attempt) {
        clinician.Close();
        outcome = ConnectOutcome(clinician, server.Port());
        if (!outcome.empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(20)); // the place is freed a moment later
    }
    ASSERT_EQ(outcome, "");
    clinician.SignOnProvider();
    TWireClient oneMore;
    outcome = "never tried";
    for (int attempt = 0; attempt < 100 && !outcome.empty(); ++attempt) {
        oneMore.Close();
        outcome = ConnectOutcome(oneMore, server.Port());
        if (!outcome.empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(outcome, "");
    TWireClient another;
    EXPECT_EQ(ConnectOutcome(another, server.Port()), full);
    EXPECT_EQ(clinician.Call("KDTV PATIENT", {"100"}).Text.substr(0, 3), "100");
}

TEST(WaitingConnectionTest, AConnectionThatDoesNotBeginToSignOnIsClosedSoon) {
    std::vector<std::string> options = kQuickHashes;
    options.insert(options.end(), {"--signon-start-seconds", "1"});
    TServerProcess server(TAVREL_SERVER_EXE, options);
    ASSERT_TRUE(server.Running()) << server.Log();

    TWireClient silent; // not even the handshake
    silent.ReceiveTimeoutSeconds = 5;
    silent.Connect(server.Port(), /*handshake=*/false);
    TWireClient handshakeOnly;
    handshakeOnly.ReceiveTimeoutSeconds = 5;
    handshakeOnly.Connect(server.Port());
    TWireClient signingOn; // the sign-on window is open: the setup has been asked for
    signingOn.ReceiveTimeoutSeconds = 3;
    signingOn.Connect(server.Port());
    ASSERT_TRUE(signingOn.Call("JVS SIGNON SETUP").Received);

    EXPECT_TRUE(silent.WaitForClose());
    EXPECT_TRUE(handshakeOnly.WaitForClose());
    // Three quiet seconds, three times the start deadline: still open, and the codes still go in.
    EXPECT_FALSE(signingOn.WaitForClose());
    EXPECT_TRUE(signingOn.SignOn("PROV1234", "PROV1234!!"));
    EXPECT_NE(server.Log().find("no call within 1 s"), std::string::npos) << server.Log();
}

} // namespace
