// The record lock of every write, from one table: the procedure table declares which patient's lock
// each write needs, and a call from a session that does not hold it is refused with nothing changed.
#include "WritesFixture.h"

#include <cctype>
#include <functional>
#include <map>
#include <set>

namespace {

// Wire arguments are text, so the numeric ids of the fixture are turned into strings once: "100"
// for the patient and "11" for the user who writes.
const std::string kPatient = std::to_string(kEnrolled);
const std::string kWriter = std::to_string(kColleague);

// Wraps plain strings as literal arguments in the order given. The order matters: the patient id
// has to come first, because the lock check takes the patient from argument 0.
std::vector<TWireArgument> Literals(std::initializer_list<std::string> values) {
    std::vector<TWireArgument> args;
    for (const std::string& value : values)
        args.push_back(LiteralArg(value));
    return args;
}

// A call of the write that kColleague may make once he holds the lock of kEnrolled.
struct TLockedWrite {
    // Serves as the key into the server's procedure table, the value looked up in the audit table
    // and the source of the test's name.
    std::string Procedure;
    // A function rather than a finished list, so that the test can build fresh arguments for all
    // three of its calls.
    std::function<std::vector<TWireArgument>()> Arguments;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// TLockedWrite. Without it a failing parameter would be printed as raw bytes.
void PrintTo(const TLockedWrite& write, std::ostream* out) {
    *out << write.Procedure;
}

// Both suites share this table: one makes the calls, the other compares the names with the
// server's procedure table. A new write that needs a lock therefore needs an entry here with
// arguments the server accepts, since the last of the three calls must succeed.
const std::vector<TLockedWrite>& LockedWrites() {
    static const std::vector<TLockedWrite> writes = {
        {"KDTV1 ADDTOP",
         [] {
             TRecordTop top = TRecordTop::Typical(kEnrolled);
             // Typical puts kProvider's id, 10, in piece 15 (counted from 0). It is replaced by
             // 11, so the record names the same user as the session that sends it.
             top.Top[15] = kWriter;
             return std::vector<TWireArgument>{top.Argument()};
         }},
        {"KDTV2 REMIND",
         [] {
             return Literals({kPatient, "01/02/2027", "Check CBC"});
         }},
        {"KDTV1 TERASE",
         [] {
             return Literals({kPatient, "WARFARIN CLINIC"});
         }},
        {"KDTV1 COMPTEST",
         [] {
             TVisitSave visit = TVisitSave::Typical(kEnrolled);
             // Piece 9 is where TVisitSave::Typical puts kProvider's id; here too the writer takes
             // its place.
             visit.Entry[9] = kWriter;
             return std::vector<TWireArgument>{visit.Argument()};
         }},
        {"KDTV1 LOG",
         [] {
             // Item 1 of the list, "500", is the flowsheet row that the constructor of
             // TWriteLockTest inserts. The two must be changed together.
             return std::vector<TWireArgument>{Numbered({kPatient, "500", "12/01/2026", "2.9", "Letter sent",
                                                         "35", kWriter, "1", "Edited."}),
                                               LiteralArg("0")};
         }},
        {"KDTV3 COMPENT",
         [] {
             return Literals({kPatient, kWriter, "10", "Minor Bleed", "12/19/2026"});
         }},
        {"KDTVX VQESET",
         [] {
             return Literals({kPatient, kWriter + "|ENC1|99213|I48.91|^SC~0", "ANTICOAG LOC", "3261220.12",
                              "T", "A Fib", "Z79.01^Long term use of anticoagulants", ""});
         }},
        {"KDTV ORDER",
         [] {
             return Literals({kPatient, "10", "ANTICOAG LOC", kInrItem, "01/05/2027"});
         }},
    };
    return writes;
}

// The writes that guard no record lock, each with the reason its registration gives.
const std::map<std::string, std::string>& UnlockedWrites() {
    // The values are fragments looked for inside the registered reason, not the full text, so a
    // registration may say more than is written here.
    static const std::map<std::string, std::string> writes = {
        {"KDTV1 PTENTER", "a patient not yet enrolled has no lock to hold"},
        {"KDTV CONCOMP", "completes the consult, not the patient's record"},
        {"NTQ CREATE RECORD", "a note belongs to its author"},
        {"NTQ UPDATE RECORD", "a note belongs to its author"},
        {"NTQ SIGN RECORD", "a note belongs to its author"},
        {"NTQ DELETE RECORD", "a note belongs to its author"},
    };
    return writes;
}

// GoogleTest builds a new fixture for each parameter, so a write accepted for one entry of the
// table leaves nothing behind for the next.
class TWriteLockTest : public TWritesTest, public ::testing::WithParamInterface<TLockedWrite> {
protected:
    // Runs after the base constructor, which has already inserted patient 100. As the row exists
    // before the test takes its snapshot, it does not count as a change.
    TWriteLockTest() {
        FServer.Db().Exec("INSERT INTO flowsheet_entries(id, patient_id, inr_date, inr_value, weekly_dose) "
                          "VALUES(500, 100, '2026-12-01', '2.6', '35')");
    }
};

// Makes the same call three times, and the order is the point: first while another session holds
// the lock, then while nobody does, and last while the writer does. Only the state of the lock
// differs between the calls.
TEST_P(TWriteLockTest, WithoutTheLockTheWriteIsRefusedAndNothingChanges) {
    const TLockedWrite& write = GetParam();
    const TProcedureEntry* entry = FServer.Server().Procedures().Find(write.Procedure);
    ASSERT_NE(entry, nullptr);
    EXPECT_NE(entry->Lock.Where, TRecordLock::TWhere::Nowhere);

    auto holder = OpenChart(kProvider, kEnrolled);
    auto writer = SignOn(kColleague);
    // Taken after both sign-ons and the first lock, so whatever those store is already included.
    // It is compared again after the unlock, so neither the refused calls nor the unlock may leave
    // a row behind, not even in the audit table.
    const std::string before = DatabaseText();

    const TWireReply held = writer->Call(write.Procedure, write.Arguments());
    EXPECT_TRUE(held.IsError);
    EXPECT_EQ(held.Text, "The record of this patient is in use by PROVIDER,PAULA; nothing was saved.");
    EXPECT_EQ(DatabaseText(), before);

    // Nobody holds the lock now; a session that never took it is still refused.
    ASSERT_FALSE(holder->Call("KDTV1 UNLOCK", {kPatient}).IsError);
    const TWireReply free = writer->Call(write.Procedure, write.Arguments());
    EXPECT_TRUE(free.IsError);
    EXPECT_EQ(free.Text, "This session does not hold the record lock of this patient; nothing was saved.");
    EXPECT_EQ(DatabaseText(), before);

    // The same call under the lock is accepted, so the refusals above were the lock's.
    ASSERT_EQ(Lines(*writer, "KDTV1 LOCK", {kPatient + "^" + kWriter}).at(0), "1");
    const TWireReply locked = writer->Call(write.Procedure, write.Arguments());
    EXPECT_FALSE(locked.IsError) << locked.Text;
    EXPECT_NE(DatabaseText(), before);
    // Its audit row names the writer and the user the lock was granted to: the same user.
    TStatement audit = FServer.Db().Prepare(
        "SELECT COUNT(*), MIN(user_id), MAX(user_id), MIN(lock_user_id), MAX(lock_user_id) FROM audit WHERE "
        "procedure = ? AND patient_id = ?");
    audit.Bind(1, write.Procedure).Bind(2, kEnrolled);
    // An aggregate without GROUP BY gives one row even when nothing matches, so a missing audit
    // row shows up as a count of 0 below and not as a failed Step.
    ASSERT_TRUE(audit.Step());
    EXPECT_EQ(audit.Int(0), 1);
    // Columns 1 to 4 are the smallest and largest user_id and lock_user_id. With one row, each
    // pair is the same value, and all four must be 11.
    for (int column = 1; column <= 4; ++column)
        EXPECT_EQ(audit.Int(column), kColleague) << "column " << column;
}

INSTANTIATE_TEST_SUITE_P(EveryLockedWrite, TWriteLockTest, ::testing::ValuesIn(LockedWrites()),
                         [](const auto& info) {
                             // GoogleTest accepts only letters, digits and underscores in a test
                             // name, so "KDTV1 ADDTOP" becomes "KDTV1_ADDTOP". Two procedures that
                             // differ only in punctuation would collide.
                             std::string name = info.param.Procedure;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

// A separate class without parameters, so these tests run once and not once per locked write.
class TWriteLockTableTest : public TWritesTest {};

// Compares in both directions. The loop finds a registered write that is in neither list, and the
// count at the end finds a list entry that is no longer a registered write.
TEST_F(TWriteLockTableTest, EveryWriteIsInTheLockTableOrSaysWhyItNeedsNone) {
    std::set<std::string> locked;
    for (const TLockedWrite& write : LockedWrites())
        locked.insert(write.Procedure);
    const TProcedureTable& table = FServer.Server().Procedures();
    int writes = 0;
    for (const std::string& name : table.Names()) {
        const TProcedureEntry* entry = table.Find(name);
        if (entry->Write != TWrite::Yes)
            continue;
        ++writes;
        if (entry->Lock.Where == TRecordLock::TWhere::Nowhere) {
            // Has to be an ASSERT: the at() that follows would throw for a name that is not in the
            // map.
            ASSERT_TRUE(UnlockedWrites().contains(name))
                << name << " is a write that needs no lock: add it here";
            EXPECT_NE(entry->Lock.Reason.find(UnlockedWrites().at(name)), std::string::npos)
                << name << ": " << entry->Lock.Reason;
        } else {
            EXPECT_TRUE(locked.contains(name)) << name << " needs a record lock: add it to LockedWrites()";
            // Argument 0 is either the patient id itself or a list whose item 0 is the patient id,
            // as the calls in LockedWrites() show.
            EXPECT_EQ(entry->Lock.Argument, 0u) << name;
        }
    }
    // With the present lists this is 8 locked and 6 unlocked writes, so 14 must be registered.
    EXPECT_EQ(writes, static_cast<int>(locked.size() + UnlockedWrites().size()));
}

TEST_F(TWriteLockTableTest, AWriteThatDeclaresNoLockMustSayWhy) {
    // A table of its own, so the failed registration cannot touch the one the server uses.
    TProcedureTable table;
    auto handler = [](TRpcContext&, const TRpcArgs&) { return std::string("1"); };
    EXPECT_THROW(table.AddWrite("T WRITE", handler, NoLockBecause("")), std::logic_error);
    // The exception must come before the entry is stored, or the write would be callable without a
    // stated reason.
    EXPECT_EQ(table.Find("T WRITE"), nullptr);
}

// The lock check reads the patient argument itself, so a call that names no known patient never
// reaches the handler.
TEST_F(TWriteLockTableTest, UnknownOrMalformedPatientOfALockedWriteIsRefusedBeforeTheHandler) {
    auto writer = SignOn(kColleague);
    // "999" is well formed but matches no patient of the fixture, while "x100" is not a number
    // even though it contains a known id.
    for (const std::string& patient : {std::string("999"), std::string("x100"), std::string("")}) {
        const TWireReply reply = writer->Call("KDTV2 REMIND", {patient, "01/02/2027", "Check"});
        EXPECT_TRUE(reply.IsError) << patient;
        EXPECT_NE(reply.Text.find("patient"), std::string::npos) << reply.Text;
    }
    // Counts over all patients, because a refused call has no valid patient to filter by.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM audit WHERE procedure = 'KDTV2 REMIND'"), 0);
}

} // namespace
