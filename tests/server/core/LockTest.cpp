// The record lock: one per patient, owned by the session that took it, reported to others by the
// record top, released by unlock (from any session) and when the owning session ends.
#include "server/TestServer.h"
#include "server/WireClient.h"

#include "server/rpc/Pieces.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

class LockTest : public ::testing::Test {
protected:
    TTestServer Server;

    std::unique_ptr<TWireClient> SignedOn(const char* access = "PROV1234",
                                          const char* verify = "PROV1234!!") {
        auto client = std::make_unique<TWireClient>();
        client->Connect(Server.Port());
        if (!client->SignOn(access, verify) || !client->CreateContext())
            throw std::runtime_error("sign-on failed");
        return client;
    }
    static std::string LockPiece(TWireClient& client, const char* patient = "100") {
        return Piece(client.Call("KDTV1 ACDATA", {patient, "3251221"}).Lines().at(3), 19);
    }
};

TEST_F(LockTest, LockIsReportedToOtherSessionsOnly) {
    auto paula = SignedOn();
    auto pete = SignedOn("PHARM1234", "PHARM1234!!");
    EXPECT_EQ(paula->Call("KDTV1 LOCK", {"100^10"}).Text, "1");
    EXPECT_EQ(LockPiece(*paula), "0");
    EXPECT_EQ(LockPiece(*pete), "1|PROVIDER,PAULA");
    EXPECT_EQ(LockPiece(*pete, "102"), "0");
    // The other session cannot take it.
    EXPECT_EQ(Piece(pete->Call("KDTV1 LOCK", {"100^11"}).Text, 1), "0");
    EXPECT_EQ(LockPiece(*pete), "1|PROVIDER,PAULA");
    // Taking it again in the owning session is harmless.
    EXPECT_EQ(paula->Call("KDTV1 LOCK", {"100^10"}).Text, "1");
}

TEST_F(LockTest, SameUserInAnotherSessionSeesTheLock) {
    auto first = SignedOn();
    auto second = SignedOn();
    first->Call("KDTV1 LOCK", {"100^10"});
    EXPECT_EQ(LockPiece(*second), "1|PROVIDER,PAULA");
}

TEST_F(LockTest, LockEndsWithItsSession) {
    auto pete = SignedOn("PHARM1234", "PHARM1234!!");
    {
        auto paula = SignedOn();
        paula->Call("KDTV1 LOCK", {"100^10"});
        ASSERT_EQ(LockPiece(*pete), "1|PROVIDER,PAULA");
        paula->Goodbye();
        ASSERT_TRUE(paula->WaitForClose());
    }
    EXPECT_EQ(LockPiece(*pete), "0");

    // A client that vanishes without the goodbye frees its lock as well.
    auto crashed = SignedOn();
    crashed->Call("KDTV1 LOCK", {"100^10"});
    ASSERT_EQ(LockPiece(*pete), "1|PROVIDER,PAULA");
    crashed->Close();
    // The server notices the closed socket on its own time: ask until it has (bounded).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (LockPiece(*pete) != "0" && std::chrono::steady_clock::now() < deadline)
        pete->Call("QKB IM HERE");
    EXPECT_EQ(LockPiece(*pete), "0");
}

TEST_F(LockTest, UnlockFreesOnlyAStuckLockAndIsAudited) {
    auto paula = SignedOn();
    auto pete = SignedOn("PHARM1234", "PHARM1234!!");
    paula->Call("KDTV1 LOCK", {"100^10"});
    auto audited = [&](const char* detail) {
        return Server.Db().QueryInt("SELECT COUNT(*) FROM audit WHERE procedure = 'KDTV1 UNLOCK' AND "
                                    "patient_id = 100 AND detail = '" +
                                        std::string(detail) + "'",
                                    0);
    };
    // Paula's window is open (her connection calls at least at every keep-alive): her lock stays.
    const std::string kept = pete->Call("KDTV1 UNLOCK", {"100"}).Text;
    EXPECT_EQ(Piece(kept, 1), "0");
    EXPECT_NE(kept.find("PROVIDER,PAULA"), std::string::npos) << kept;
    EXPECT_EQ(LockPiece(*pete), "1|PROVIDER,PAULA");
    EXPECT_EQ(audited("lock of PROVIDER,PAULA kept: its window is open"), 1);

    // Her connection has been silent for longer than the broker time-out: the lock is stuck.
    Server.Clock().Pin(std::chrono::system_clock::now() +
                       std::chrono::seconds(Server.Server().Settings().BrokerTimeoutSeconds + 1));
    EXPECT_EQ(pete->Call("KDTV1 UNLOCK", {"100"}).Text, "1");
    EXPECT_EQ(LockPiece(*pete), "0");
    EXPECT_EQ(Piece(pete->Call("KDTV1 LOCK", {"100^11"}).Text, 1), "1");
    EXPECT_EQ(LockPiece(*paula), "1|PHARMACIST,PETE");
    EXPECT_EQ(audited("lock of PROVIDER,PAULA released"), 1);
    // One's own lock is given back at any time; a record nobody holds answers the same.
    EXPECT_EQ(pete->Call("KDTV1 UNLOCK", {"100"}).Text, "1");
    EXPECT_EQ(paula->Call("KDTV1 UNLOCK", {"102"}).Text, "1");
    EXPECT_TRUE(paula->Call("KDTV1 LOCK", {"nonsense"}).IsError);
}

} // namespace
