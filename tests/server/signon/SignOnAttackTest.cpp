// Sign-on against a guessing client, from the server's side: equal work for valid and unknown
// access codes, simultaneous attempts held to the threshold, and the verify-code change counted
// like a sign-on.
#include "server/TestServer.h"
#include "server/WireClient.h"

#include "server/signon/Credentials.h"

#include "broker/wire/Scramble.h"

#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <thread>

namespace {

// HashComputations() is read on either side of each sign-on, and SignOnReply returns only once the
// answer is there, so the difference is the work of that one attempt. Only differences are
// compared, so whatever was hashed before a case does not matter.
TEST(SignOnWorkTest, ValidAndUnknownAccessCodesCostTheSameHashing) {
    TTestServer server;
    TWireClient client;
    client.Connect(server.Port());
    struct TCase {
        const char* What;
        const char* Access;
        const char* Verify;
    };
    // The first row is the yardstick the other three are measured against. A cheaper answer for
    // any of them would let a client tell from the time taken whether an access code exists.
    const TCase cases[] = {{"unknown access code", "NOBODY99", "WRONG-CODE1"},
                           {"valid access code, wrong verify code", "PROV1234", "WRONG-CODE1"},
                           {"empty codes", "", ""},
                           {"valid pair", "PHARM1234", "PHARM1234!!"}};
    std::vector<std::uint64_t> work;
    for (const TCase& c : cases) {
        const std::uint64_t before = HashComputations();
        client.SignOnReply(c.Access, c.Verify);
        work.push_back(HashComputations() - before);
    }
    for (std::size_t i = 0; i < work.size(); ++i)
        EXPECT_EQ(work[i], work[0]) << cases[i].What << " against " << cases[0].What;
    // Equal numbers alone would also hold if no case hashed anything, so the amount itself is
    // pinned too.
    EXPECT_EQ(work[0], 2u);
}

TEST(SignOnWorkTest, FortySimultaneousAttemptsOnOneCodeGetNoMoreThanTheThresholdChecked) {
    TTestServerOptions options;
    options.Threads = 4;
    TTestServer server(options);
    constexpr int kAttempts = 40;
    std::vector<std::unique_ptr<TWireClient>> clients;
    // All connections are made before any thread starts, so that only the sign-ons themselves
    // race.
    for (int i = 0; i < kAttempts; ++i) {
        clients.push_back(std::make_unique<TWireClient>());
        clients.back()->Connect(server.Port());
    }
    std::atomic<int> checked{0}, refused{0};
    // The barrier opens when exactly this many threads have arrived; with fewer threads than
    // kAttempts they would wait forever.
    std::barrier start(kAttempts);
    std::vector<std::thread> threads;
    const std::uint64_t before = HashComputations();
    for (auto& client : clients) {
        // The raw pointer is copied into each thread, while the vector keeps the clients alive
        // until after the joins.
        threads.emplace_back([&, c = client.get()] {
            start.arrive_and_wait();
            const auto lines = c->SignOnReply("PROV1234", "WRONG-CODE1").Lines();
            // The outcome is read from the fourth line of the reply. A reply with neither text is
            // counted nowhere, and the exact sums below then fail.
            if (lines.size() > 3 && lines[3].find("Not a valid") != std::string::npos)
                ++checked;
            else if (lines.size() > 3 && lines[3].find("Too many failed") != std::string::npos)
                ++refused;
        });
    }
    for (auto& t : threads)
        t.join();
    const int threshold = server.Server().Settings().LockoutThreshold;
    EXPECT_EQ(checked.load(), threshold);
    EXPECT_EQ(refused.load(), kAttempts - threshold);
    // A refused attempt must cost no hashing at all. With a threshold of 5, for example, 5
    // attempts are checked, 35 refused and 10 computations made.
    EXPECT_EQ(HashComputations() - before, 2u * static_cast<std::uint64_t>(threshold));
}

TEST(SignOnWorkTest, TheVerifyCodeChangeCannotGuessTheCurrentCodeWithoutLimit) {
    TTestServer server;
    TWireClient client;
    client.Connect(server.Port());
    ASSERT_TRUE(client.SignOn("PROV1234", "PROV1234!!"));
    int checked = 0, refused = 0;
    for (int i = 0; i < 30; ++i) {
        // The guess at the current code stands first, followed by the new code twice. The two new
        // ones match, so that the guess is what the reply turns on.
        const std::string argument = ScrambleText("GUESS-" + std::to_string(i) + "!") + "^" +
                                     ScrambleText("NEWCODE9#") + "^" + ScrambleText("NEWCODE9#");
        const auto lines = client.Call("JVS CVC", {argument}).Lines();
        ASSERT_GE(lines.size(), 2u);
        checked += lines[1].find("not correct") != std::string::npos;
        refused += lines[1].find("Too many failed") != std::string::npos;
    }
    // The session signed on from here, the code's home: its own count there stops the guessing.
    EXPECT_EQ(checked, server.Server().Settings().LockoutThreshold);
    // Together with the check above, this leaves no room for a reply that was neither a wrong code
    // nor a refusal.
    EXPECT_EQ(refused, 30 - checked);
    // Each wrong guess left an audit row.
    EXPECT_GE(server.Db().QueryInt("SELECT COUNT(*) FROM audit WHERE procedure = 'JVS CVC' AND "
                                   "detail = 'wrong current verify code'",
                                   0),
              checked);
}

} // namespace
