// Every statement the server prepares, planned on a database whose statistics make its tables look
// like those of a clinic of 50,000 patients: none may walk a whole table that grows with the
// clinic. The statements are collected as the server compiles them while a session goes through
// every procedure: start-up, a visit saved and corrected, a complication, the record top,
// reminders, enrolment, encounter, orders, consults, notes, reports and look-ups.
#include "../writes/WritesFixture.h"

#include "server/StartupSequence.h"
#include "server/store/Database.h"
#include "server/store/Schema.h"

#include "broker/wire/Scramble.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <mutex>
#include <regex>
#include <set>

namespace {

// Tables that grow with the number of patients, and their rows in a clinic of 50,000.
const std::map<std::string, double> kClinicRows = {
    {"patients", 50'000},
    {"record_tops", 50'000},
    {"record_text_lines", 150'000},
    {"flowsheet_entries", 2'000'000},
    {"flowsheet_comment_lines", 2'600'000},
    {"patient_instruction_lines", 2'000'000},
    {"complications", 20'000},
    {"labs", 2'200'000},
    {"appointments", 500'000},
    {"notes", 500'000},
    {"note_text_lines", 10'000'000},
    {"orders", 200'000},
    {"consults", 50'000},
    {"encounters", 500'000},
    {"audit", 10'000'000},
    {"access_audit", 50'000'000},
    {"service_connection", 50'000},
    {"rated_disabilities", 50'000},
    {"patient_conditions", 400'000},
};

// Scans that are right whatever the size of the clinic, each with its reason. Matched against
// the start of the statement's text.
const std::vector<std::pair<std::string, std::string>> kAllowedScans = {};

// The other tables and their (fixed or slowly growing) sizes.
double RowsOf(const std::string& table) {
    // The clinic map is asked first, so the sizes further down apply just to tables it does not
    // list. These figures only steer the planner; whether a scan fails the test is decided by
    // membership in kClinicRows.
    if (auto it = kClinicRows.find(table); it != kClinicRows.end())
        return it->second;
    if (table == "lexicon" || table == "lexicon_words")
        return 100'000;
    if (table == "users" || table == "user_keys" || table == "user_contexts" || table == "user_divisions" ||
        table == "verify_history")
        return 500;
    return 20;
}

// Rows that share a value of a leading part of an index, by the last column of that part.
double RowsPerKey(double rows, double previous, const std::string& column, bool first) {
    // A column not named below narrows the previous figure tenfold. On a table of 2,200,000 rows,
    // a leading patient_id leaves 2,200,000 / 50,000 = 44 rows per value, and an unlisted column
    // after it 4.4.
    double guess = previous / 10;
    if (column == "id")
        guess = 1;
    else if (column == "patient_id")
        guess = rows / 50'000;
    else if (column == "entry_id")
        guess = rows / 2'000'000;
    else if (column == "note_id")
        guess = rows / 500'000;
    else if (column == "term_id")
        guess = 3;
    else if (column == "user_id")
        guess = rows / 500;
    else if (column == "line_no")
        guess = 1;
    else if (first)
        guess = rows / 1000; // a date, a code, a clinic: a thousandth of the table
    // A longer key can never match more rows than the shorter one before it, and never fewer than
    // one. For a table of 20 rows, patient_id would give 0.0004, which becomes 1.
    return std::max(1.0, std::min(previous, guess));
}

// The tables a statement names, by the name or alias its plan uses for them.
std::map<std::string, std::string> TablesByAlias(const std::string& sql) {
    // Group 1 is the table, group 2 the word after it, which may be an alias or simply the next
    // keyword of the statement.
    static const std::regex kTable(R"((?:FROM|JOIN|UPDATE|INTO)\s+(\w+)(?:\s+(?:AS\s+)?(\w+))?)",
                                   std::regex::icase);
    // Keywords that may directly follow a table name. In "FROM labs WHERE" the second group
    // captures WHERE, which must not be recorded as an alias. Entries have to be upper case, since
    // the captured word is raised before the look-up.
    static const std::set<std::string> kNotAlias = {"WHERE", "JOIN",   "LEFT",   "ON",    "SET",   "ORDER",
                                                    "GROUP", "VALUES", "SELECT", "INNER", "CROSS", "USING",
                                                    "LIMIT", "UNION",  "AND",    "OR",    "AS"};
    std::map<std::string, std::string> tables;
    for (auto it = std::sregex_iterator(sql.begin(), sql.end(), kTable); it != std::sregex_iterator(); ++it) {
        const std::string table = (*it)[1];
        // The plan shows the table's own name when the statement gives no alias, so the name maps
        // to itself as well.
        tables[table] = table;
        // Empty when nothing follows the table name, because an unmatched group converts to an
        // empty string.
        const std::string alias = (*it)[2];
        std::string upper = alias;
        for (char& c : upper)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (!alias.empty() && !kNotAlias.contains(upper))
            tables[alias] = table;
    }
    return tables;
}

// The collected statements are static and belong to the suite, while Called belongs to a single
// test object. The test first drives the server to fill both, then plans the collected statements
// on a separate database.
class TQueryPlanTest : public TWritesTest {
protected:
    static void SetUpTestSuite() {
        // Installed before the first fixture object is constructed, so statements compiled while
        // the fixture builds its server are collected too. The lock guards the set against
        // compiles on different threads, and the set keeps one copy of a statement however often
        // it is compiled.
        TDatabase::ObserveCompiles([](const std::string& sql) {
            std::lock_guard guard(Mutex());
            Compiled().insert(sql);
        });
    }
    // An empty function replaces the observer, so suites that run later in the same process are
    // not recorded.
    static void TearDownTestSuite() { TDatabase::ObserveCompiles({}); }
    static std::mutex& Mutex() {
        static std::mutex mutex;
        return mutex;
    }
    static std::set<std::string>& Compiled() {
        static std::set<std::string> compiled;
        return compiled;
    }

    // A call made for the statements it prepares; its outcome is checked by the procedure's own
    // tests, here only that it reached its handler.
    void Touch(TWireClient& client, const std::string& procedure, std::vector<TWireArgument> args) {
        // Noted before the call, so a procedure counts as called even if the expectations below
        // fail; those failures are reported separately.
        Called.insert(procedure);
        const TWireReply reply = client.Call(procedure, std::move(args));
        EXPECT_TRUE(reply.Received) << procedure;
        // Other error replies pass. Some calls below send placeholder text that a handler may
        // refuse, and they still serve to collect the statements prepared on the way.
        EXPECT_EQ(reply.Text.find("doesn't exist"), std::string::npos) << procedure;
    }
    void Touch(TWireClient& client, const std::string& procedure,
               std::initializer_list<std::string> literals) {
        // For the common case where every argument is a literal. Calls with a list argument build
        // the vector themselves and use the other overload.
        std::vector<TWireArgument> args;
        for (const std::string& literal : literals)
            args.push_back(LiteralArg(literal));
        Touch(client, procedure, std::move(args));
    }

    void RunEveryProcedure();

    // A database of the same schema with clinic-sized statistics.
    void BuildPlanningDatabase(TDatabase& db);

    // Compared at the end with the names the server has registered.
    std::set<std::string> Called;
};

// The order matters: later calls use rows that earlier ones leave behind. The visit comes before
// its correction, the note before its update, signing and deletion, and the unlock after all work
// on the chart. A new procedure needs a call here, or the test reports it as not called.
void TQueryPlanTest::RunEveryProcedure() {
    const std::string patient = std::to_string(kEnrolled);
    auto chart = OpenChart(kProvider, kEnrolled);
    // The start-up sequence reports the steps it ran, so their names are taken from there and need
    // no list of their own.
    for (const TStartupStep& step : RunStartupSequence(*chart, patient, false))
        Called.insert(step.Procedure);
    // The sign-on and the lock come before the start-up reads.
    for (const char* done :
         {"JVS SIGNON SETUP", "JVS INTRO MSG", "JVS AV CODE", "QKB CREATE CONTEXT", "KDTV1 LOCK"})
        Called.insert(done);
    Touch(*chart, "KDTV APPTMTCH", {patient, "12/20/2026"});
    Touch(*chart, "QKB GET BROKER INFO", {});
    Touch(*chart, "JVS AV HELP", {});

    Touch(*chart, "KDTV1 COMPTEST", {TVisitSave::Typical(kEnrolled).Argument()});
    Touch(*chart, "KDTV1 FLOWTT", {patient});
    // The highest id of this patient stands for the visit saved by the call above; the correction
    // that follows needs an existing entry.
    std::string entry = Query("SELECT MAX(id) FROM flowsheet_entries WHERE patient_id = ?", kEnrolled);
    Touch(*chart, "KDTV1 LOG",
          {Numbered({patient, entry, "12/19/2026", "2.8", "Letter sent", "36", std::to_string(kProvider), "1",
                     "Edited"}),
           LiteralArg("0")});
    Touch(*chart, "KDTV3 COMPENT",
          {patient, std::to_string(kProvider), "100", "Thrombotic event^C:Calf pain^", "12/19/2026"});
    Touch(*chart, "KDTV1 ADDTOP", {TRecordTop::Typical(kEnrolled).Argument()});
    Touch(*chart, "KDTV2 REMIND", {patient, "01/02/2027", "Check CBC"});
    Touch(*chart, "KDTV1 TERASE", {patient, "WARFARIN CLINIC"});
    // Pieces are separated by ^, each a name and a value joined by ~. Here CV is 1, SC is 0 and
    // the others have an empty value.
    const std::string conditions = "^SC~0^AO~^IR~^EC~^MST~^HNC~^CV~1^SHAD~";
    Touch(*chart, "KDTVX VQESET",
          {patient, "12~10|ENC1|99213|I48.91|" + conditions, "ANTICOAG LOC", "3261220.12", "T", "A Fib",
           "Z79.01^Long term use of anticoagulants", "Z95.2^Presence of prosthetic heart valve"});
    Touch(*chart, "KDTV ORDER", {patient, "10", "ANTICOAG LOC", kInrItem, "01/05/2027@09:30"});
    Touch(*chart, "KDTVX CONSULT", {patient, ""});
    Touch(*chart, "KDTV SIGCHECK", {"SIGN10"});
    Touch(*chart, "NTQ REQUIRES COSIGNATURE", {"3", "0", std::to_string(kProvider)});
    Touch(*chart, "KDWTPP GETDCOS", {});
    Touch(*chart, "KDWTPP GETCOS", {"PR", "1", ""});
    Touch(*chart, "NTQ CREATE RECORD",
          {LiteralArg(patient), LiteralArg("3"), LiteralArg(""), LiteralArg(""), LiteralArg(""),
           ListArg({{"\"TEXT\",1,0", "Seen today."}}), LiteralArg("ANTICOAG LOC;3261220.12;A")});
    // The note created just above. Its id is used by every note call from here to the deletion,
    // which therefore has to stay last among them.
    const std::string note = Query("SELECT MAX(id) FROM notes WHERE patient_id = ?", kEnrolled);
    Touch(*chart, "NTQ UPDATE RECORD", {LiteralArg(note), ListArg({{"\"TEXT\",1,0", "Seen again."}})});
    Touch(*chart, "KDTV CONCOMP", {std::to_string(kConsult), note, "10"});
    Touch(*chart, "NTQ SIGN RECORD", {note, ScrambleText("SIGN10")});
    FServer.Db().Exec("INSERT INTO user_keys(user_id, key) VALUES(10, 'JVPROGMODE')"); // support staff
    Touch(*chart, "KDTVX NOTE", {note});
    Touch(*chart, "KDTVX AUDIT", {patient, "", "", ""});
    Touch(*chart, "NTQ DELETE RECORD", {note});
    for (const char* days : {"30", "90"}) {
        Touch(*chart, "KDTV2 ALLGOAL", {days, "7"});
        Touch(*chart, "KDTV2 NOACT", {days, "7"});
    }
    Touch(*chart, "KDTV2 PTAPPT", {"7"});
    Touch(*chart, "KDTV2 POORCTL", {"7"});
    Touch(*chart, "KDTV1 GETPT", {});
    Touch(*chart, "KDWVQE SCDIS", {patient});
    Touch(*chart, "KDWVQE SCSEL", {patient, "3261220.1", "23"});
    Touch(*chart, "KDWLEX GETFREQ", {"atrial"});
    Touch(*chart, "KDWVQE4 LEX", {"atrial fib", "ICD", "3261220.1", "", "1"});
    Touch(*chart, "KDWLEX GETI10DX", {"I48", "3261220"});
    Touch(*chart, "KDWVQE LEXCODE", {"1", "ICD", "3261220"});
    Touch(*chart, "KDTV1 UNLOCK", {patient});

    // A second session for another user, opened while the first is still signed on, covers patient
    // entry, division and sign-on procedures.
    auto other = SignOn(kColleague);
    Touch(*other, "KDTV1 PTENTER", {std::to_string(kNewPatient)});
    Touch(*other, "JVS DIVISION GET", {});
    Touch(*other, "JVS DIVISION SET", {"500"});
    Touch(*other, "JVS GET USER INFO", {});
    Touch(*other, "QKB IM HERE", {});
    Touch(*other, "JVS CVC", {"not a code change"});
    Touch(*other, "JVS ESSO VALIDATE", {ListArg({{"0", "not a token"}})});
    Touch(*other, "JVS IAM BIND USER", {"S-1-5-21-1-2-3-4", "not the binding text"});
}

// Produces the server's schema with invented statistics instead of millions of rows. SQLite
// chooses its plans from the figures in sqlite_stat1, so the tables themselves need not be filled.
void TQueryPlanTest::BuildPlanningDatabase(TDatabase& db) {
    MigrateSchema(db);
    db.Exec("ANALYZE"); // creates sqlite_stat1
    // Drops whatever ANALYZE measured on the freshly migrated tables, so that only the figures
    // written below count.
    db.Exec("DELETE FROM sqlite_stat1");
    TStatement tables =
        db.Prepare("SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite_%'");
    TStatement addStat = db.Prepare("INSERT INTO sqlite_stat1(tbl, idx, stat) VALUES(?, ?, ?)");
    while (tables.Step()) {
        const std::string table = tables.Text(0);
        const double rows = RowsOf(table);
        addStat.Reset();
        // A row with a null index name carries the row count of the table itself.
        addStat.Bind(1, table).BindNull(2).Bind(3, std::to_string(static_cast<long long>(rows)));
        addStat.Run();
        TStatement indexes = db.Prepare("SELECT name FROM pragma_index_list(?)");
        indexes.Bind(1, table);
        while (indexes.Step()) {
            const std::string index = indexes.Text(0);
            // Column order is essential, because each figure is derived from the one for the
            // shorter key before it.
            TStatement columns = db.Prepare("SELECT name FROM pragma_index_info(?) ORDER BY seqno");
            columns.Bind(1, index);
            // The text SQLite expects is the row count, then for each leading part of the index
            // the average number of rows sharing its values. For record_text_lines, an index on
            // patient_id and line_no would give "150000 3 1".
            std::string stat = std::to_string(static_cast<long long>(rows));
            double previous = rows;
            bool first = true;
            while (columns.Step()) {
                previous = RowsPerKey(rows, previous, columns.Text(0), first);
                first = false;
                stat += " " + std::to_string(static_cast<long long>(previous));
            }
            addStat.Reset();
            addStat.Bind(1, table).Bind(2, index).Bind(3, stat);
            addStat.Run();
        }
    }
    // Naming the schema table reloads the statistics without measuring anything. A plain ANALYZE
    // would overwrite the invented figures with those of the nearly empty tables.
    db.Exec("ANALYZE sqlite_schema"); // the planner reads the statistics again
}

TEST_F(TQueryPlanTest, NoStatementScansATableThatGrowsWithTheClinic) {
    RunEveryProcedure();
    // Every procedure of the server took part, so a new one cannot slip past this test.
    for (const std::string& name : FServer.Server().Procedures().Names())
        EXPECT_TRUE(Called.contains(name)) << name << " is not called by this test";

    std::set<std::string> statements;
    {
        // Works on a copy because the observer is still installed and takes the same mutex:
        // planning below prepares statements too, which must neither meet a held lock nor change
        // the set being walked.
        std::lock_guard guard(Mutex());
        statements = Compiled();
    }
    // Guards against an observer that recorded little or nothing, in which case the loop below
    // would pass without checking much.
    ASSERT_GT(statements.size(), 50u);
    if (std::getenv("TAVREL_SHOW_PLANS"))
        std::cerr << statements.size() << " statements\n";

    TDatabase db(FServer.DatabasePath() + ".plan");
    BuildPlanningDatabase(db);
    for (const std::string& sql : statements) {
        if (sql.rfind("PRAGMA", 0) == 0)
            continue;
        // Only the plan is asked for; the statement itself is not executed, so its parameters can
        // stay unbound.
        TStatement plan = db.Prepare("EXPLAIN QUERY PLAN " + sql);
        while (plan.Step()) {
            // Column 3 of each plan row is the readable description of one step.
            const std::string detail = plan.Text(3);
            if (std::getenv("TAVREL_SHOW_PLANS"))
                std::cerr << detail << "   <- " << sql.substr(0, 90) << "\n";
            // SEARCH steps reach a subset of rows through an index or the rowid. SCAN walks
            // everything, and that includes a walk over a whole index.
            if (detail.rfind("SCAN ", 0) != 0)
                continue;
            // The word after "SCAN ". For "SCAN l USING INDEX x" that is "l"; when no space
            // follows, the length is huge and substr simply runs to the end.
            const std::string name = detail.substr(5, detail.find(' ', 5) - 5);
            const auto tables = TablesByAlias(sql);
            const auto found = tables.find(name);
            // A name the statement's text does not explain is used as it stands.
            const std::string table = found == tables.end() ? name : found->second;
            if (!kClinicRows.contains(table))
                continue;
            const bool allowed =
                std::any_of(kAllowedScans.begin(), kAllowedScans.end(),
                            [&](const auto& allow) { return sql.rfind(allow.first, 0) == 0; });
            // An expectation, not an assertion, so one run lists every offending statement.
            EXPECT_TRUE(allowed) << detail << "\n  in: " << sql;
        }
    }
    std::error_code ec;
    // The error code overload keeps a failed removal from throwing and failing the test.
    std::filesystem::remove(FServer.DatabasePath() + ".plan", ec);
}

} // namespace
