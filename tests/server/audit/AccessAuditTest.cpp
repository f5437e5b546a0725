// The access audit in the server: each read that returns a patient's data leaves one row naming
// the user, the session, the address and the patient (or the clinic, for a report), each sign-on
// event leaves its row, and none of them counts against the session's write bound.
#include "../writes/WritesFixture.h"

#include "server/audit/AccessLog.h"
#include "server/rpc/Procedure.h"

#include <gtest/gtest.h>

#include <regex>

namespace access_audit {

struct TRead {
    const char* Procedure;
    std::vector<std::string> Args;
    std::int64_t Patient; // 0: the clinic
};

// Every read declared as returning patients' data, with arguments that make it answer.
const std::vector<TRead>& Reads() {
    static const std::vector<TRead> reads = {
        {"KDTV PATIENT", {"100"}, 100},
        {"KDTV1 PTCHECK", {"100"}, 100},
        {"KDTV APPTMTCH", {"100", "12/20/2026"}, 100},
        {"KDTV HCT", {"100"}, 100},
        {"KDTV INR", {"100"}, 100},
        {"KDTV3 PTADR", {"100"}, 100},
        {"KDTV3 PTFONE", {"100"}, 100},
        {"KDTV1 ACDATA", {"100"}, 100},
        {"KDTV1 FLOWTT", {"100"}, 100},
        {"KDTV1 PCGOAL", {"100", ""}, 100},
        {"KDTV2 SHOWRATE", {"100"}, 100},
        {"KDTVX CONSULT", {"100", ""}, 100},
        {"KDWVQE SCDIS", {"100"}, 100},
        {"KDWVQE SCSEL", {"100", "3261220.1", "23"}, 100},
        {"KDTV1 GETPT", {}, 0},
        {"KDTV2 ALLGOAL", {"30", "7"}, 0},
        {"KDTV2 PTAPPT", {"7"}, 0},
        {"KDTV2 NOACT", {"30", "7"}, 0},
        {"KDTV2 POORCTL", {"7"}, 0},
    };
    return reads;
}

class TAccessAuditTest : public TWritesTest {
protected:
    // A write bound of 2 a minute: reads must never meet it.
    TAccessAuditTest() : TWritesTest([](TServerSettings& s) { s.SessionWritesPerMinute = 2; }) {}

    void Flush() { FServer.Server().AccessLog()->Flush(); }
};

TEST_F(TAccessAuditTest, TheDeclaredReadsAreThoseThatReturnPatientsData) {
    std::set<std::string> declared, tested;
    for (const std::string& name : FServer.Server().Procedures().Names()) {
        const TProcedureEntry* entry = FServer.Server().Procedures().Find(name);
        if (entry->Reads.What != TPatientRead::TWhat::Nothing)
            declared.insert(name);
    }
    for (const TRead& read : Reads())
        tested.insert(read.Procedure);
    tested.insert("KDTVX NOTE");  // records its own row (NoteReadTest)
    tested.insert("KDTVX AUDIT"); // the support read of the audit, below
    EXPECT_EQ(declared, tested);
    // A write cannot be declared a read: it has its own audit row.
    TProcedureTable table;
    table.AddWrite(
        "T WRITE", [](TRpcContext&, const TRpcArgs&) { return std::string(); }, NoLockBecause("test"));
    EXPECT_THROW(table.DeclarePatientRead("T WRITE", {TPatientRead::TWhat::Clinic, 0}), std::logic_error);
}

TEST_F(TAccessAuditTest, EveryReadOfAPatientLeavesOneRowWithWhoWhenAndFromWhere) {
    auto chart = OpenChart(kProvider, kEnrolled);
    const std::int64_t startOfReads = Count("SELECT COALESCE(MAX(id), 0) FROM access_audit");
    for (const TRead& read : Reads()) {
        SCOPED_TRACE(read.Procedure);
        std::vector<TWireArgument> args;
        for (const std::string& arg : read.Args)
            args.push_back(LiteralArg(arg));
        const TWireReply reply = chart->Call(read.Procedure, args);
        ASSERT_TRUE(reply.Received && !reply.IsError) << reply.Text;
        Flush();
        TStatement st = FServer.Db().Prepare(
            "SELECT at, user_id, session_id, peer, event, COALESCE(patient_id, 0), detail FROM access_audit "
            "WHERE id > ? ORDER BY id");
        st.Bind(1, startOfReads);
        std::vector<std::string> events;
        std::int64_t patient = -1, user = -1;
        std::string at, peer;
        while (st.Step()) {
            if (st.Text(4) != read.Procedure)
                continue;
            events.push_back(st.Text(4));
            at = st.Text(0);
            user = st.Int(1);
            peer = st.Text(3);
            patient = st.Int(5);
            EXPECT_GT(st.Int(2), std::int64_t(1) << 32) << "the session number holds the start's number";
        }
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(patient, read.Patient);
        EXPECT_EQ(user, kProvider);
        EXPECT_TRUE(peer.starts_with("127.0.0.1:")) << peer;
        EXPECT_TRUE(std::regex_match(at, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)"))) << at;
    }
}

TEST_F(TAccessAuditTest, ARefusedReadLeavesNoRow) {
    // Signed on, but without the application context: the read is refused before it runs.
    TWireClient client;
    client.Connect(FServer.Port());
    ASSERT_TRUE(client.SignOn(AccessOf(kProvider), VerifyOf(kProvider)));
    EXPECT_TRUE(client.Call("KDTV PATIENT", {LiteralArg("100")}).IsError);
    Flush();
    EXPECT_EQ(Count("SELECT COUNT(*) FROM access_audit WHERE event = 'KDTV PATIENT'"), 0);
}

TEST_F(TAccessAuditTest, SignOnEventsAreRecordedInTheSameStore) {
    TWireClient wrong;
    wrong.Connect(FServer.Port());
    EXPECT_FALSE(wrong.SignOn(AccessOf(kProvider), "not the code"));
    {
        auto chart = SignOn(kProvider);
        chart->Goodbye();
        ASSERT_TRUE(chart->WaitForClose());
    }
    // Enough failures of one access code lock it out.
    for (int i = 0; i < 6; ++i) {
        TWireClient again;
        again.Connect(FServer.Port());
        again.SignOn(AccessOf(kColleague), "not the code");
    }
    // A token sign-on on a server that takes no tokens.
    TWireClient token;
    token.Connect(FServer.Port());
    const TWireReply refused = token.Call("JVS ESSO VALIDATE", {ListArg({{"1", "<Assertion/>"}})});
    ASSERT_TRUE(refused.Received) << refused.Text;
    token.Close();
    wrong.Close();
    FServer.Server().Stop();
    FServer.Server().Wait(); // the sessions have ended and the last rows are written

    struct TEvent {
        const char* Event;
        const char* Detail; // a part of it
        bool WithUser;
    } events[] = {
        {"sign-on failed", "wrong codes for", false},
        {"sign-on", "access and verify codes", true},
        {"sign-off", "goodbye", true},
        {"lockout", "too many failed attempts", false},
        {"token refused", "the token", false},
    };
    for (const TEvent& e : events) {
        SCOPED_TRACE(e.Event);
        TStatement st = FServer.Db().Prepare(
            "SELECT COUNT(*), MAX(user_id IS NOT NULL) FROM access_audit WHERE event = ? AND detail LIKE ?");
        st.Bind(1, e.Event).Bind(2, std::string("%") + e.Detail + "%");
        ASSERT_TRUE(st.Step());
        EXPECT_GE(st.Int(0), 1);
        EXPECT_EQ(st.Int(1) == 1, e.WithUser);
    }
}

class TTimeOutAuditTest : public TWritesTest {
protected:
    TTimeOutAuditTest()
        : TWritesTest([](TServerSettings& s) { s.SignOnStartDeadline = std::chrono::seconds(1); }) {}
};

TEST_F(TTimeOutAuditTest, AConnectionClosedForSilenceIsRecorded) {
    TWireClient silent;
    silent.Connect(FServer.Port());
    ASSERT_TRUE(silent.WaitForClose());
    FServer.Server().AccessLog()->Flush();
    EXPECT_EQ(
        Count("SELECT COUNT(*) FROM access_audit WHERE event = 'time-out' AND detail = 'no call in time'"),
        1);
}

TEST_F(TAccessAuditTest, ReadsNeverMeetTheWriteBound) {
    auto chart = OpenChart(kProvider, kEnrolled);
    for (int i = 0; i < 20; ++i) {
        const TWireReply reply = chart->Call("KDTV1 FLOWTT", {LiteralArg("100")});
        ASSERT_FALSE(reply.IsError) << i << ": " << reply.Text;
    }
}

} // namespace access_audit

namespace access_audit {

TEST_F(TAccessAuditTest, SupportStaffWithTheProgrammerKeyReadTheAuditRemotely) {
    auto chart = OpenChart(kProvider, kEnrolled);
    ASSERT_FALSE(chart->Call("KDTV PATIENT", {LiteralArg("100")}).IsError);
    Flush();
    const auto audit = [&](std::vector<std::string> filter) {
        std::vector<TWireArgument> args;
        for (const std::string& value : filter)
            args.push_back(LiteralArg(value));
        return chart->Call("KDTVX AUDIT", args);
    };
    const TWireReply refused = audit({"100", "", "", ""});
    EXPECT_TRUE(refused.IsError);
    EXPECT_NE(refused.Text.find("JVPROGMODE"), std::string::npos) << refused.Text;

    FServer.Db().Exec("INSERT INTO user_keys(user_id, key) VALUES(10, 'JVPROGMODE')");
    const TWireReply rows = audit({"100", "", "", ""});
    ASSERT_FALSE(rows.IsError) << rows.Text;
    EXPECT_NE(rows.Text.find("KDTV PATIENT  100"), std::string::npos) << rows.Text;
    EXPECT_EQ(rows.Text.find("sign-on  -"), std::string::npos) << "only the patient's rows: " << rows.Text;
    EXPECT_TRUE(audit({"", "", "12/20/2026", ""}).IsError);
    EXPECT_TRUE(audit({"x", "", "", ""}).IsError);
    // Reading the audit is itself on file.
    Flush();
    EXPECT_EQ(Count("SELECT COUNT(*) FROM access_audit WHERE event = 'KDTVX AUDIT'"), 1);
}

} // namespace access_audit
