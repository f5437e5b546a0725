// Electronic signature codes under attack: checks run apart from the network threads so a flood
// of them slows only the flooders, and wrong codes count per user with a lockout that outlives
// the connection, each one audited.
#include "server/TestServer.h"
#include "server/WireClient.h"

#include "server/demo/DemoData.h"
#include "server/signon/Credentials.h"
#include "server/signon/HashQueue.h"

#include "broker/wire/Scramble.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <future>
#include <memory>
#include <thread>

namespace {

constexpr const char* kProviderCode = "PAULA123";

std::unique_ptr<TWireClient> Provider(TTestServer& server) {
    auto client = std::make_unique<TWireClient>();
    client->ReceiveTimeoutSeconds = 60;
    client->Connect(server.Port());
    client->SignOnProvider();
    return client;
}

std::string CreateNote(TWireClient& client) {
    const TWireReply reply =
        client.Call("NTQ CREATE RECORD",
                    {LiteralArg("100"), LiteralArg("3"), LiteralArg(""), LiteralArg(""), LiteralArg(""),
                     ListArg({{"\"TEXT\",1,0", "Seen today."}}), LiteralArg("ANTICOAG LOC;3261220.12;A")});
    EXPECT_FALSE(reply.IsError) << reply.Text;
    return reply.Text;
}

// The code checks have one thread here. Jobs of the test's own hold it, each until the test lets
// it go, so what waits for the checks and what does not is seen without measuring any time.
class THeldHashThread {
public:
    THeldHashThread(THashQueue& queue, const std::string& source, int jobs)
        : FState(std::make_shared<TState>()) {
        for (int i = 0; i < jobs; ++i)
            FState->Releases.emplace_back();
        for (int i = 0; i < jobs; ++i) {
            std::shared_future<void> release = FState->Releases[i].get_future().share();
            // The jobs share the counts with the test, so they may finish after it let go of them.
            queue.Submit(source, [state = FState, release] {
                ++state->Started;
                release.wait();
                ++state->Finished;
            });
        }
    }
    ~THeldHashThread() { Release(FState->Releases.size()); }
    void Release(std::size_t count) {
        for (std::size_t i = 0; i < count && FReleased < FState->Releases.size(); ++i)
            FState->Releases[FReleased++].set_value();
    }
    int Started() const { return FState->Started; }
    int Finished() const { return FState->Finished; }

private:
    struct TState {
        std::deque<std::promise<void>> Releases;
        std::atomic<int> Started{0};
        std::atomic<int> Finished{0};
    };
    std::shared_ptr<TState> FState;
    std::size_t FReleased = 0;
};

// Waits (without a time limit of its own: the test's time-out ends a hang) until `ready`.
template <typename TReady> void WaitUntil(TReady ready) {
    while (!ready())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

class SignatureFloodTest : public ::testing::Test {
protected:
    static constexpr int kFlooders = 16;

    TTestServer Server{[] {
        TTestServerOptions options;
        options.Threads = 2;
        options.Adjust = [](TServerSettings& settings) { settings.HashThreads = 1; };
        return options;
    }()};
    std::vector<std::unique_ptr<TWireClient>> Flooders;
    std::vector<std::thread> Threads;
    std::atomic<int> Checks{0};
    std::atomic<int> Faults{0};

    void SetUp() override {
        SetUserCodes(Server.Db(), kDemoProviderId, "", "", kProviderCode, THashCost{1, 8u * 1024u});
        for (int i = 0; i < kFlooders; ++i)
            Flooders.push_back(Provider(Server));
    }
    // Every flooding session sends one signature check; they all wait behind what holds the thread.
    void StartFlood() {
        for (auto& flooder : Flooders) {
            Threads.emplace_back([this, c = flooder.get()] {
                const TWireReply reply = c->Call("KDTV SIGCHECK", {kProviderCode});
                if (!reply.Received || reply.Text != "1")
                    ++Faults;
                ++Checks;
            });
        }
    }
    void TearDown() override {
        for (auto& t : Threads)
            t.join();
        EXPECT_EQ(Faults.load(), 0);
    }
};

TEST_F(SignatureFloodTest, OtherSessionsReadsGoOnWhileTheChecksWait) {
    TWireClient reader;
    reader.Connect(Server.Port());
    ASSERT_TRUE(reader.SignOn("PHARM1234", "PHARM1234!!"));
    THashQueue& queue = Server.Server().HashQueue();
    THeldHashThread held(queue, "held by the test", 1);
    WaitUntil([&] { return held.Started() == 1; });
    StartFlood();
    WaitUntil([&] { return queue.Waiting() == kFlooders; });
    // Checks run on the network threads would have been answered by now, or would hold the
    // threads the reads need.
    for (int i = 0; i < 200; ++i)
        ASSERT_FALSE(reader.Call("JVS GET USER INFO").IsError);
    EXPECT_EQ(Checks.load(), 0);
    held.Release(1);
    for (auto& t : Threads)
        t.join();
    Threads.clear();
    EXPECT_EQ(Checks.load(), kFlooders);
}

TEST_F(SignatureFloodTest, ANewSignOnIsNotQueuedBehindTheFlood) {
    THashQueue& queue = Server.Server().HashQueue();
    // The flood is the provider's own: the jobs holding the thread wait as that user's.
    THeldHashThread flood(queue, "user " + std::to_string(kDemoProviderId), kFlooders);
    WaitUntil([&] { return flood.Started() == 1; });
    TWireClient newcomer;
    newcomer.ReceiveTimeoutSeconds = 120;
    newcomer.Connect(Server.Port());
    bool signedOn = false;
    std::thread signOn([&] { signedOn = newcomer.SignOn("PHARM1234", "PHARM1234!!"); });
    WaitUntil([&] { return queue.Waiting() == kFlooders; });
    // Two of the flood may go first (the one running and the next of its turn); in one line with
    // the flood the sign-on would wait for all sixteen, which are never let go before it answers.
    flood.Release(2);
    signOn.join();
    EXPECT_TRUE(signedOn);
    EXPECT_LE(flood.Finished(), 2);
}

class SignatureLockoutTest : public ::testing::Test {
protected:
    TTestServer Server;

    int AuditRows(const std::string& detailLike) {
        TStatement st = Server.Db().Prepare("SELECT COUNT(*) FROM audit WHERE user_id = ? AND detail LIKE ?");
        st.Bind(1, kDemoProviderId).Bind(2, detailLike);
        return st.Step() ? static_cast<int>(st.Int(0)) : -1;
    }
};

TEST_F(SignatureLockoutTest, WrongCodesOfBothCallsLockTheUserAcrossConnections) {
    const int threshold = Server.Server().Settings().LockoutThreshold;
    {
        auto first = Provider(Server);
        const std::string note = CreateNote(*first);
        // Wrong codes through the check and through signing count together.
        for (int i = 0; i < threshold - 2; ++i)
            EXPECT_EQ(first->Call("KDTV SIGCHECK", {"WRONG" + std::to_string(i)}).Text, "0");
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(first->Call("NTQ SIGN RECORD", {note, ScrambleText("WRONG-SIGN")}).Text.substr(0, 2),
                      "0^");
        // The right code is refused now, with the reason.
        const TWireReply refused = first->Call("KDTV SIGCHECK", {kProviderCode});
        EXPECT_TRUE(refused.IsError);
        EXPECT_NE(refused.Text.find("Too many wrong electronic signature codes"), std::string::npos)
            << refused.Text;
        EXPECT_NE(refused.Text.find("5 minutes"), std::string::npos) << refused.Text;
    }
    // A new connection does not start afresh; signing is refused as well.
    auto second = Provider(Server);
    EXPECT_TRUE(second->Call("KDTV SIGCHECK", {kProviderCode}).IsError);
    const std::string note = CreateNote(*second);
    const std::string signing = second->Call("NTQ SIGN RECORD", {note, ScrambleText(kProviderCode)}).Text;
    EXPECT_NE(signing.find("Too many wrong"), std::string::npos) << signing;
    EXPECT_EQ(Server.Db().QueryText("SELECT status FROM notes WHERE id = " + note), "unsigned");
    // Other users are not affected.
    TWireClient pharmacist;
    pharmacist.Connect(Server.Port());
    ASSERT_TRUE(pharmacist.SignOn("PHARM1234", "PHARM1234!!"));
    ASSERT_TRUE(pharmacist.CreateContext());
    EXPECT_EQ(pharmacist.Call("KDTV SIGCHECK", {"PETE1234"}).Text, "1");

    // Every wrong code left an audit row; the three refusals that came at once, one row.
    EXPECT_EQ(AuditRows("wrong signature code%"), threshold);
    EXPECT_EQ(AuditRows("signature code refused%"), 1);

    // After the lockout period the right code works again and clears the count.
    Server.Clock().Pin(std::chrono::system_clock::now() + Server.Server().Settings().LockoutPeriod +
                       std::chrono::seconds(1));
    EXPECT_EQ(second->Call("KDTV SIGCHECK", {kProviderCode}).Text, "1");
    EXPECT_EQ(second->Call("NTQ SIGN RECORD", {note, ScrambleText(kProviderCode)}).Text, "1");
}

TEST_F(SignatureLockoutTest, ALockedUsersRefusalsAreReportedOnceAMinuteWithTheirCount) {
    using namespace std::chrono_literals;
    const auto t0 = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
    Server.Clock().Pin(t0);
    auto client = Provider(Server);
    const std::string note = CreateNote(*client);
    const int threshold = Server.Server().Settings().LockoutThreshold;
    for (int i = 0; i < threshold; ++i)
        ASSERT_EQ(client->Call("KDTV SIGCHECK", {"WRONG"}).Text, "0");
    const auto auditRows = [&] { return Server.Db().QueryInt("SELECT COUNT(*) FROM audit", 0); };
    const std::int64_t before = auditRows();

    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(client->Call("KDTV SIGCHECK", {kProviderCode}).IsError) << i;
    for (int i = 0; i < 5; ++i)
        ASSERT_NE(client->Call("NTQ SIGN RECORD", {note, ScrambleText(kProviderCode)}).Text.find("Too many"),
                  std::string::npos);
    EXPECT_EQ(auditRows(), before + 1) << "only the first refusal is written at once";
    EXPECT_EQ(AuditRows("%(once)"), 1);

    Server.Clock().Pin(t0 + 61s);
    EXPECT_TRUE(client->Call("KDTV SIGCHECK", {kProviderCode}).IsError);
    EXPECT_EQ(AuditRows("signature code refused: too many wrong codes (25 times)"), 1)
        << "a minute later the count since the last report";
    for (int i = 0; i < 3; ++i)
        client->Call("KDTV SIGCHECK", {kProviderCode});
    EXPECT_EQ(auditRows(), before + 2);

    // After the lock the remainder is reported at the next check.
    Server.Clock().Pin(t0 + Server.Server().Settings().LockoutPeriod + 1s);
    EXPECT_EQ(client->Call("KDTV SIGCHECK", {kProviderCode}).Text, "1");
    EXPECT_EQ(AuditRows("signature code refused: too many wrong codes (3 times)"), 1);
    EXPECT_EQ(AuditRows("signature code refused%"), 3);
    EXPECT_EQ(Server.Db().QueryInt("SELECT COUNT(*) FROM audit WHERE detail LIKE '%not signed%'", 0), 0);
}

TEST_F(SignatureLockoutTest, ChecksMadeAtOnceCannotPassTheThresholdTogether) {
    constexpr int kSessions = 20;
    std::vector<std::unique_ptr<TWireClient>> sessions;
    for (int i = 0; i < kSessions; ++i)
        sessions.push_back(Provider(Server));
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    const std::uint64_t before = HashComputations();
    for (auto& s : sessions)
        threads.emplace_back(
            [&, c = s.get()] { wrong += c->Call("KDTV SIGCHECK", {"WRONG-CODE"}).Text == "0"; });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(wrong.load(), Server.Server().Settings().LockoutThreshold);
    EXPECT_EQ(HashComputations() - before,
              static_cast<std::uint64_t>(Server.Server().Settings().LockoutThreshold));
}

} // namespace
