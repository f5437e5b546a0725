// Electronic signature codes under attack: checks run apart from the network threads so a flood
// of them slows only the flooders, and wrong codes count per user with a lockout that outlives
// the connection, each one audited.
#include "server/TestServer.h"
#include "server/WireClient.h"

#include "server/demo/DemoData.h"
#include "server/signon/Credentials.h"

#include "broker/wire/Scramble.h"

#include <gtest/gtest.h>

#include <atomic>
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

// Sixteen sessions check the signature code over and over; the provider's code was hashed at a
// cost well above the sign-on codes', so each check keeps a thread busy for a while.
class SignatureFloodTest : public ::testing::Test {
protected:
    static constexpr int kFlooders = 16;

    TTestServer Server{[] {
        TTestServerOptions options;
        options.Threads = 2;
        return options;
    }()};
    std::vector<std::unique_ptr<TWireClient>> Flooders;
    std::vector<std::thread> Threads;
    std::atomic<bool> Stop{false};
    std::atomic<int> Checks{0};
    std::atomic<int> Faults{0};

    void SetUp() override {
        SetUserCodes(Server.Db(), kDemoProviderId, "", "", kProviderCode, THashCost{3, 16u * 1024u * 1024u});
        for (int i = 0; i < kFlooders; ++i)
            Flooders.push_back(Provider(Server));
        for (auto& flooder : Flooders) {
            Threads.emplace_back([this, c = flooder.get()] {
                while (!Stop) {
                    const TWireReply reply = c->Call("KDTV SIGCHECK", {kProviderCode});
                    if (!reply.Received || reply.Text != "1")
                        ++Faults;
                    ++Checks;
                }
            });
        }
        // The flood is under way before anything is measured.
        while (Checks < kFlooders)
            std::this_thread::yield();
    }
    void TearDown() override {
        Stop = true;
        for (auto& t : Threads)
            t.join();
        EXPECT_EQ(Faults.load(), 0);
    }
};

TEST_F(SignatureFloodTest, OtherSessionsReadsGoOnAtFullSpeed) {
    TWireClient reader;
    reader.Connect(Server.Port());
    ASSERT_TRUE(reader.SignOn("PHARM1234", "PHARM1234!!"));
    const int checksBefore = Checks;
    int reads = 0;
    while (Checks - checksBefore < 2 * kFlooders) {
        ASSERT_FALSE(reader.Call("JVS GET USER INFO").IsError);
        ++reads;
    }
    const int checks = Checks - checksBefore;
    // Checks on the network threads held them for every hash: about one read got through per
    // check. Apart from them, reads run many times faster than the checks.
    EXPECT_GT(reads, 10 * checks) << reads << " reads during " << checks << " checks";
}

TEST_F(SignatureFloodTest, ANewSignOnIsNotQueuedBehindTheFlood) {
    TWireClient newcomer;
    newcomer.Connect(Server.Port());
    const int checksBefore = Checks;
    ASSERT_TRUE(newcomer.SignOn("PHARM1234", "PHARM1234!!"));
    const int checksDuring = Checks - checksBefore;
    // In one line with the flood it would wait for about one check of each flooding session.
    EXPECT_LE(checksDuring, 5) << "checks of the flood answered while the sign-on waited";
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

    // Every wrong code and every refusal left an audit row.
    EXPECT_EQ(AuditRows("wrong signature code%"), threshold);
    EXPECT_EQ(AuditRows("signature code refused%"), 3);

    // After the lockout period the right code works again and clears the count.
    Server.Clock().Pin(std::chrono::system_clock::now() + Server.Server().Settings().LockoutPeriod +
                       std::chrono::seconds(1));
    EXPECT_EQ(second->Call("KDTV SIGCHECK", {kProviderCode}).Text, "1");
    EXPECT_EQ(second->Call("NTQ SIGN RECORD", {note, ScrambleText(kProviderCode)}).Text, "1");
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
