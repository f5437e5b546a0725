/*
 * Sets up a test server with a small known database, and gives the write tests signed-on clients,
 * calls over the wire and direct looks into the tables. The constructor pins the clock, inserts
 * the rows and sets each user's codes; signing on and opening a chart depend on all of that. Tests
 * change data through a client and check it through the server's own database object, past the
 * wire. The builders of typical saves turn named fields into the numbered lists the procedures
 * take.
 */
#include "WritesFixture.h"

#include "server/signon/Credentials.h"

#include <chrono>

namespace {

// A function is needed because the server member is built in the constructor's initializer list,
// where the options must already be complete.
TTestServerOptions NoDemo(std::function<void(TServerSettings&)> adjust = {}) {
    TTestServerOptions options;
    options.Demo = false;
    options.Adjust = std::move(adjust);
    return options;
}

} // namespace

// Codes are worked out from the user's number, so a test needs only the number to sign on: user 10
// has ACCESS10 and VERIFY10!.
std::string AccessOf(std::int64_t user) {
    return "ACCESS" + std::to_string(user);
}
std::string VerifyOf(std::int64_t user) {
    return "VERIFY" + std::to_string(user) + "!";
}

// Empty pieces keep their delimiter, so every piece stays at its position: "a", "", "b" joined
// with a caret give a^^b. No pieces give an empty string.
std::string Join(const std::vector<std::string>& pieces, char delimiter) {
    std::string out;
    for (std::size_t i = 0; i < pieces.size(); ++i)
        out += (i ? std::string(1, delimiter) : std::string()) + pieces[i];
    return out;
}

TWritesTest::TWritesTest() : TWritesTest(std::function<void(TServerSettings&)>{}) {}

TWritesTest::TWritesTest(std::function<void(TServerSettings&)> adjust) : FServer(NoDemo(std::move(adjust))) {
    using namespace std::chrono;
    // Noon on 20 December 2026 agrees with the next draw and appointment inserted below and with
    // the typical visit's date. Moving it means moving those dates too.
    FServer.Clock().Pin(sys_days(year(2026) / December / 20) + hours(12));
    TDatabase& db = FServer.Db();
    // Patient 100 has a record top, a consult and an appointment; patient 101 has none of them.
    // Users 10 and 11 get the context, while user 12 gets only the provider key. Rows that others
    // refer to come first.
    db.Exec(R"SQL(
INSERT INTO clinics(id, number, name, letter_heading, configured) VALUES('7;1', 7, 'WARFARIN CLINIC', 'Warfarin Clinic', 1);
INSERT INTO clinics(id, number, name, letter_heading, configured) VALUES('8;1', 8, 'NEW CLINIC', '', 0);
INSERT INTO users(id, name, comment_name) VALUES(10, 'PROVIDER,PAULA', 'P. Provider');
INSERT INTO users(id, name, comment_name) VALUES(11, 'COLLEAGUE,CARL', 'C. Colleague');
INSERT INTO users(id, name, comment_name, is_provider) VALUES(12, 'COSIGNER,CORA', 'C. Cosigner', 1);
INSERT INTO user_keys(user_id, key) VALUES(10, 'PROVIDER');
INSERT INTO user_keys(user_id, key) VALUES(12, 'PROVIDER');
INSERT INTO user_contexts(user_id, context) VALUES(10, 'KDTV ANTICOAGULATION CONTEXT');
INSERT INTO user_contexts(user_id, context) VALUES(11, 'KDTV ANTICOAGULATION CONTEXT');
INSERT INTO patients(id, name, sex, ssn, clinic_id) VALUES(100, 'DOE,JOHN Q', 'M', '123456789', '7;1');
INSERT INTO patients(id, name, sex, ssn, clinic_id) VALUES(101, 'ROE,JANE', 'F', '987654321', '7;1');
INSERT INTO record_tops(patient_id, goal, next_draw, clinic_id, no_draw_days) VALUES(100, '2.0-3.0', '2026-12-20', '7;1', '35');
INSERT INTO orderable_items(id, name) VALUES(5, 'INR');
INSERT INTO orderable_items(id, name) VALUES(6, 'CBC');
INSERT INTO consults(id, patient_id, service, title, requested_at) VALUES(40, 100, 'ANTICOAG', 'Warfarin management', '2026-12-01');
INSERT INTO appointments(patient_id, clinic_id, scheduled) VALUES(100, '7;1', '2026-12-20');
)SQL");
    const THashCost cost{1, 8192};
    // The signature code follows the same pattern, SIGN10 for user 10, and the note tests write
    // these codes out.
    for (std::int64_t user : {kProvider, kColleague, kCosigner})
        SetUserCodes(db, user, AccessOf(user), VerifyOf(user), "SIGN" + std::to_string(user), cost);
}

// Throws when sign-on or context fails, because a helper that returns a value cannot use the
// ASSERT macros. The test then ends at once instead of going on with a useless client.
std::unique_ptr<TWireClient> TWritesTest::SignOn(std::int64_t user) {
    auto client = std::make_unique<TWireClient>();
    client->Connect(FServer.Port());
    if (!client->SignOn(AccessOf(user), VerifyOf(user)) || !client->CreateContext())
        throw std::runtime_error("the test user " + std::to_string(user) + " could not sign on");
    client->CountWidth = 4;
    return client;
}

// Sends patient and user as one value, such as 100^10, and accepts only the answer "1". The lock
// ends with the connection, so the caller must keep the returned client as long as it needs the
// lock.
std::unique_ptr<TWireClient> TWritesTest::OpenChart(std::int64_t user, std::int64_t patient) {
    auto client = SignOn(user);
    const TWireReply lock =
        client->Call("KDTV1 LOCK", {std::to_string(patient) + "^" + std::to_string(user)});
    if (!lock.Received || lock.IsError || lock.Text != "1")
        throw std::runtime_error("the record lock was refused: " + lock.Text);
    return client;
}

// Subscripts start at 0 here, unlike the note text lines, which start at 1.
TWireArgument Numbered(const std::vector<std::string>& values) {
    std::vector<TWireEntry> entries;
    for (std::size_t i = 0; i < values.size(); ++i)
        entries.push_back({std::to_string(i), values[i]});
    return ListArg(std::move(entries));
}

// An error reply is recorded as a failure but does not stop the test, so calls that should fail
// must use the client directly.
std::vector<std::string> TWritesTest::Lines(TWireClient& client, std::string_view procedure,
                                            std::vector<TWireArgument> args) {
    const TWireReply reply = client.Call(procedure, std::move(args));
    EXPECT_TRUE(reply.Received) << procedure;
    EXPECT_FALSE(reply.IsError) << procedure << ": " << reply.Text;
    return reply.Lines();
}

std::vector<std::string> TWritesTest::Lines(TWireClient& client, std::string_view procedure,
                                            std::initializer_list<std::string> literals) {
    std::vector<TWireArgument> args;
    for (const std::string& value : literals)
        args.push_back(LiteralArg(value));
    // The moved vector selects the overload above, so this does not call itself.
    return Lines(client, procedure, std::move(args));
}

// Gives the first column of the first row, or an empty string when there is no row. An argument of
// 0 means that the statement has no parameter, so 0 itself cannot be looked up.
std::string TWritesTest::Query(std::string_view sql, std::int64_t arg) {
    TStatement st = FServer.Db().Prepare(sql);
    if (arg != 0)
        st.Bind(1, arg);
    return st.Step() ? st.Text(0) : std::string();
}

std::int64_t TWritesTest::Count(std::string_view sql, std::int64_t arg) {
    TStatement st = FServer.Db().Prepare(sql);
    if (arg != 0)
        st.Bind(1, arg);
    return st.Step() ? st.Int(0) : 0;
}

// Writes out the tables as one text, so that a test can take it before and after a refused write
// and compare the two.
std::string TWritesTest::DatabaseText() {
    TDatabase& db = FServer.Db();
    std::vector<std::string> tables;
    {
        TStatement st =
            db.Prepare("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' "
                       // The access audit records the test's own reads and sign-ons, written a moment later.
                       "AND name NOT LIKE 'access_audit%' ORDER BY name");
        // The names are collected first, and the block ends this statement before the tables
        // themselves are read.
        while (st.Step())
            tables.push_back(st.Text(0));
    }
    std::string text;
    for (const std::string& table : tables) {
        // Table and column names come from the schema itself, never from outside input.
        std::string row;
        TStatement columns = db.Prepare("SELECT name FROM pragma_table_info(?)");
        columns.Bind(1, table);
        // Builds one expression for the whole row, such as quote("id") || '|' || quote("name").
        // Without quote a single NULL would turn the entire row into NULL; it also keeps the
        // number 1 apart from the text '1'.
        while (columns.Step())
            row += (row.empty() ? "" : " || '|' || ") + std::string("quote(\"") + columns.Text(0) + "\")";
        // Sorting by the finished row text makes the result independent of the order in which rows
        // are stored.
        TStatement st = db.Prepare("SELECT " + row + " FROM \"" + table + "\" ORDER BY 1");
        text += "[" + table + "]\n";
        while (st.Step())
            text += st.Text(0) + "\n";
    }
    return text;
}

std::int64_t TWritesTest::AuditRows(std::string_view procedure, std::int64_t patient) {
    TStatement st = FServer.Db().Prepare("SELECT COUNT(*) FROM audit WHERE procedure = ? AND patient_id = ?");
    st.Bind(1, procedure).Bind(2, patient);
    return st.Step() ? st.Int(0) : 0;
}

TRecordTop TRecordTop::Typical(std::int64_t patient) {
    TRecordTop t;
    t.Patient = std::to_string(patient);
    // The position of each piece is its meaning, so the empty strings must stay. The user's
    // number, for example, is the 16th of the 20 pieces.
    t.Top = {std::to_string(patient),
             "2.5-3.5",
             "Valve-Mech=Z95.2",
             "01/05/2027@9:30 AM",
             "11/01/2026",
             "Indefinite",
             "lifelong",
             "Y",
             "11/08/2026",
             "1",
             "2",
             "1",
             "",
             "1",
             "",
             std::to_string(kProvider),
             "",
             "01/02/2027",
             "0",
             "1"};
    // Fields with several parts are already joined with carets, and each travels as one value.
    t.Special = "Call daughter first^Uses a pill box";
    t.Risks = "Falls risk";
    t.People = "Ann^Bob";
    t.Reminder = "Check CBC";
    t.Bridging = "1";
    t.BridgingComments = "Enoxaparin 1 mg/kg^Stop 24 h before surgery";
    return t;
}

TWireArgument TRecordTop::Argument() const {
    return Numbered(
        {Patient, Join(Top), Special, Risks, People, Reminder, Bridging, BridgingComments, Clinic});
}

TVisitSave TVisitSave::Typical(std::int64_t patient) {
    TVisitSave v;
    v.Patient = std::to_string(patient);
    // The values agree with each other: seven daily doses of 5 make the 35, and 2.4 lies within
    // the goal 2.0-3.0, as the comment lines say.
    v.Entry = {"12/20/2026",
               "",
               "2.4",
               "KWMC",
               "5",
               "35",
               "5|5|5|5|5|5|5",
               "Phone - spoke with patient",
               "3261220.12",
               std::to_string(kProvider),
               "A Fib",
               "2.0-3.0",
               "0"};
    v.Complication = "10|12/20/2026^Minor Bleed^";
    v.Comments = {"INR in goal, no change.", "Next draw: 01/05/2027@9:30 AM -P. Provider"};
    v.Instructions = {"Take 5 mg every day.", "Return on 01/05/2027."};
    return v;
}

TWireArgument TVisitSave::Argument() const {
    // Each list is preceded by its count, which tells where it ends. The typical save has its
    // comment count 2 at subscript 5, the comments at 6 and 7, the instruction count at 8 and the
    // instructions at 9 and 10. An empty list sends just "0".
    std::vector<std::string> values{Patient, Join(Entry),  Mode,
                                    Draw,    Complication, std::to_string(Comments.size())};
    values.insert(values.end(), Comments.begin(), Comments.end());
    values.push_back(std::to_string(Instructions.size()));
    values.insert(values.end(), Instructions.begin(), Instructions.end());
    return Numbered(values);
}
