// A connection keeps the user who signed on until it ends: a second sign-on on it is refused and
// changes nothing, so the record lock, the context and every write stay that user's.
#include "WritesFixture.h"

#include "server/rpc/LockTable.h"

namespace {

const std::string kPatient = std::to_string(kEnrolled);
const std::string kRefusal = "This connection is already signed on; a second sign-on is refused and nothing "
                             "was changed. Connect again to sign on as another user.";

class TSecondSignOnTest : public TWritesTest {
protected:
    std::string LockReply(TWireClient& client, std::int64_t user) {
        return client.Call("KDTV1 LOCK", {kPatient + "^" + std::to_string(user)}).Text;
    }
};

TEST_F(TSecondSignOnTest, SecondSignOnIsRefusedAndTheLockStaysWithTheFirstUserUntilHisConnectionEnds) {
    // PROVIDER,PAULA opens the chart of the enrolled patient and takes its lock.
    auto chart = OpenChart(kProvider, kEnrolled);
    const std::string before = DatabaseText();

    // The same connection sends the colleague's codes: refused, the user is still PROVIDER,PAULA.
    const TWireReply second = chart->SignOnReply(AccessOf(kColleague), VerifyOf(kColleague));
    ASSERT_TRUE(second.Received);
    EXPECT_TRUE(second.IsError);
    EXPECT_EQ(second.Text, kRefusal);
    EXPECT_EQ(DatabaseText(), before);
    EXPECT_EQ(Lines(*chart, "JVS GET USER INFO", {}).at(0), std::to_string(kProvider));

    // The lock and what others are told about it still name her.
    const auto holder = FServer.Server().Locks().Holder(kEnrolled);
    ASSERT_TRUE(holder.has_value());
    EXPECT_EQ(holder->UserId, kProvider);
    auto colleague = SignOn(kColleague);
    EXPECT_EQ(LockReply(*colleague, kColleague), "0^in use by PROVIDER,PAULA");

    // The connection writes as she did before, with her context; the audit row names her as the
    // writer and as the user the lock was granted to.
    ASSERT_EQ(Lines(*chart, "KDTV2 REMIND", {kPatient, "01/02/2027", "Check CBC"}).at(0), "1");
    TStatement audit = FServer.Db().Prepare(
        "SELECT user_id, lock_user_id FROM audit WHERE procedure = 'KDTV2 REMIND' AND patient_id = ?");
    audit.Bind(1, kEnrolled);
    ASSERT_TRUE(audit.Step());
    EXPECT_EQ(audit.Int(0), kProvider);
    EXPECT_EQ(audit.Int(1), kProvider);
    EXPECT_FALSE(audit.Step());

    // When her connection ends the lock is released, and the colleague may take it.
    chart->Goodbye();
    ASSERT_TRUE(chart->WaitForClose());
    EXPECT_FALSE(FServer.Server().Locks().Holder(kEnrolled).has_value());
    EXPECT_EQ(LockReply(*colleague, kColleague), "1");
}

TEST_F(TSecondSignOnTest, EverySecondSignOnIsRefusedAlikeAndCountsAsNoFailure) {
    auto run = SignOn(kProvider);
    const struct {
        const char* Name;
        std::string Access, Verify;
    } attempts[] = {
        {"another user's codes", AccessOf(kColleague), VerifyOf(kColleague)},
        {"the same user's codes", AccessOf(kProvider), VerifyOf(kProvider)},
        {"wrong codes", "NOBODY", "NOTHING1!"},
    };
    // More attempts than the lockout allows: none is a failed sign-on, since none was checked.
    for (int round = 0; round < 6; ++round) {
        for (const auto& attempt : attempts) {
            const TWireReply reply = run->SignOnReply(attempt.Access, attempt.Verify);
            EXPECT_TRUE(reply.IsError) << attempt.Name;
            EXPECT_EQ(reply.Text, kRefusal) << attempt.Name;
        }
    }
    EXPECT_EQ(Lines(*run, "JVS GET USER INFO", {}).at(0), std::to_string(kProvider));
    // The colleague still signs on over a connection of his own.
    EXPECT_NO_THROW(SignOn(kColleague));
}

} // namespace
