/*
 * Builds the small world in which the read tests run: a server without demo rows, a pinned clock
 * and a session filled in by hand instead of by signing on. The builders write rows straight into
 * the tables with dates counted from the pinned day, and Call then sends a procedure through the
 * dispatcher and hands back its text and refusal flag. Server and session last for one test, so
 * rows and the acting user carry over between calls within it. Parents such as clinics and
 * patients are added before the rows that name them.
 */
#include "ReadsFixture.h"

#include "server/rpc/Pieces.h"
#include "server/store/Database.h"

#include <ctime>

namespace {

TTestServerOptions EmptyServer() {
    TTestServerOptions options;
    options.Demo = false;
    options.Threads = 1;
    return options;
}

// The time is local, as LocalDate reads it back. Months in tm count from 0, so 2 is March.
TTimePoint PinnedNoon() {
    std::tm tm{};
    tm.tm_year = 2026 - 1900;
    tm.tm_mon = 2;
    tm.tm_mday = 10;
    tm.tm_hour = 12;
    // A negative value lets mktime work out whether daylight saving applies; a fixed 0 or 1 could
    // shift the hour.
    tm.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&tm));
}

} // namespace

std::vector<std::string> TReadReply::Lines() const {
    return SplitReplyLines(Text);
}

// The clock is pinned before any row or call, so nothing a test does sees the real date. User 10
// is the one AddEntry names in entered_by.
TReadsTest::TReadsTest() : FServer(EmptyServer()) {
    FServer.Clock().Pin(PinnedNoon());
    FSession.Id = 1;
    FSession.Peer = "127.0.0.1:1";
    FSession.Contexts.insert(std::string(kApplicationContext));
    AddUser(10, "PROVIDER,PAULA");
    ActAs(10);
}

std::chrono::year_month_day TReadsTest::Today() {
    return LocalDate(PinnedNoon());
}

std::string TReadsTest::DaysFromToday(int days) {
    return IsoDate(AddDays(Today(), days));
}

// The list is taken by value so that each string can be moved into its argument.
TReadReply TReadsTest::Call(const std::string& procedure, std::vector<std::string> literals) {
    std::vector<TWireArgument> args;
    for (std::string& value : literals)
        args.push_back(TWireArgument{TParamType::literal, std::move(value), {}});
    return CallArgs(procedure, std::move(args));
}

// Run reports a refusal through its last argument, so a test can check it as an ordinary result.
TReadReply TReadsTest::CallArgs(const std::string& procedure, std::vector<TWireArgument> args) {
    TReadReply reply;
    reply.Text = FServer.Server().Dispatcher().Run(FSession, procedure, std::move(args), reply.Refused);
    return reply;
}

void TReadsTest::AddUser(std::int64_t id, const std::string& name, bool provider) {
    TStatement st = Db().Prepare("INSERT INTO users(id, name, is_provider, title) VALUES(?, ?, ?, ?)");
    st.Bind(1, id).Bind(2, name).Bind(3, provider ? 1 : 0).Bind(4, provider ? "PHYSICIAN" : "PHARMACIST");
    st.Run();
}

void TReadsTest::AddClinic(const std::string& id, std::int64_t number, const std::string& name) {
    TStatement st = Db().Prepare("INSERT INTO clinics(id, number, name) VALUES(?, ?, ?)");
    st.Bind(1, id).Bind(2, number).Bind(3, name);
    st.Run();
}

void TReadsTest::AddPatient(std::int64_t id, const std::string& name, const std::string& ssn) {
    TStatement st = Db().Prepare("INSERT INTO patients(id, name, ssn) VALUES(?, ?, ?)");
    st.Bind(1, id).Bind(2, name).Bind(3, ssn);
    st.Run();
}

// Complexity 2 marks a discharged patient, and the stop date is set to match it.
void TReadsTest::Enrol(std::int64_t patient, const std::string& clinic, const std::string& goal,
                       int complexity, const std::string& nextDraw) {
    TStatement st = Db().Prepare("INSERT INTO record_tops(patient_id, goal, complexity, next_draw, "
                                 "clinic_id, stop_date) VALUES(?, ?, ?, ?, ?, ?)");
    st.Bind(1, patient).Bind(2, goal).Bind(3, complexity).Bind(4, nextDraw).Bind(5, clinic);
    st.Bind(6, complexity == 2 ? "Inactive" : "Indefinite");
    st.Run();
}

std::int64_t TReadsTest::AddEntry(std::int64_t patient, const TEntry& e) {
    TStatement st = Db().Prepare(
        "INSERT INTO flowsheet_entries(patient_id, inr_date, inr_value, lab_location, lab_phone, lab_fax, "
        "pill_strength, weekly_dose, schedule, notice, entered_by, goal, complexity, timing_code, "
        "created_at) "
        "VALUES(?, ?, ?, ?, ?, ?, '5', '35', '5|5|5|5|5|5|5', 'phone', 10, ?, ?, ?, ?)");
    // DaysAgo counts backwards, hence the minus: 14 gives 2026-02-24.
    const std::string date = DaysFromToday(-e.DaysAgo);
    st.Bind(1, patient).Bind(2, date).Bind(3, e.Inr).Bind(4, e.Location).Bind(5, e.Phone).Bind(6, e.Fax);
    st.Bind(7, e.Goal).Bind(8, e.Complexity).Bind(9, e.Timing).Bind(10, date + " 09:00");
    st.Run();
    // The id must be read before the comment lines go in, since each further insert changes the
    // last id.
    const std::int64_t id = Db().LastInsertId();
    TStatement line =
        Db().Prepare("INSERT INTO flowsheet_comment_lines(entry_id, line_no, text) VALUES(?, ?, ?)");
    for (std::size_t i = 0; i < e.Comments.size(); ++i) {
        // SQLite refuses new bindings on a statement that has run until it is reset.
        line.Reset();
        line.Bind(1, id).Bind(2, static_cast<std::int64_t>(i + 1)).Bind(3, e.Comments[i]);
        line.Run();
    }
    return id;
}

void TReadsTest::AddComplication(std::int64_t patient, std::int64_t entry, const std::string& eventDate,
                                 const std::string& description) {
    TStatement st = Db().Prepare("INSERT INTO complications(patient_id, entry_id, code, event_date, "
                                 "description) VALUES(?, ?, 1, ?, ?)");
    st.Bind(1, patient).Bind(2, entry).Bind(3, eventDate).Bind(4, description);
    st.Run();
}

// Here the past is negative, unlike DaysAgo in TEntry: an appointment at -45 and an entry at 43
// lie two days apart, the entry later.
void TReadsTest::AddAppointment(std::int64_t patient, int daysFromToday, const std::string& status) {
    TStatement st = Db().Prepare("INSERT INTO appointments(patient_id, scheduled, status) VALUES(?, ?, ?)");
    st.Bind(1, patient).Bind(2, DaysFromToday(daysFromToday)).Bind(3, status);
    st.Run();
}

std::string TReadsTest::LexiconFile() {
    return std::string(TAVREL_DATA_DIR) + "/lexicon/anticoagulation_terms.tsv";
}
