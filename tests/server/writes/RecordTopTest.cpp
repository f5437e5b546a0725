// The record top as a clinic notices it: what "&Save/Exit" or a completed visit saved with
// "KDTV1 ADDTOP" (and "KDTV2 REMIND") is what the next start loads with "KDTV1 ACDATA".
#include "WritesFixture.h"

#include <functional>

namespace {

// Saves record tops over the wire and loads them back as the next start would, comparing the
// pieces and text lines. Tests start from the typical record top, change what they are about and
// send it from a session opened on the chart. Load then splits the reply into a TRecordTopLoad,
// whose fourth line holds the numbered pieces. Refused saves are error replies, and the tests
// check that the record or the audit stays as it was. The last tests cover the lock, immediate
// reminders, enrolment and the cancelling of appointments.
const std::string kVisit = "3261220.12";

// Holds the loaded reply twice: as raw lines for the texts, and with the record-top line split for
// checks on single pieces.
struct TRecordTopLoad {
    std::vector<std::string> Lines;
    std::vector<std::string> Top; // line 4 as pieces
    // Pieces count from 1, so n must be at least 1. The record top sent to the server is indexed
    // from 0: what a test puts into Top[3] comes back as Piece(4). A piece past the end reads as
    // empty, so a shortened reply fails a comparison instead of reading out of range.
    std::string Piece(std::size_t n) const { return n <= Top.size() ? Top[n - 1] : std::string(); }
};

class TRecordTopTest : public TWritesTest {
protected:
    TRecordTopLoad Load(TWireClient& client, std::int64_t patient) {
        TRecordTopLoad load;
        load.Lines = Lines(client, "KDTV1 ACDATA", {std::to_string(patient), kVisit});
        // A shorter reply is filled up with empty lines, so indexes 0 to 5 can be used without a
        // check, also where empty texts come last.
        load.Lines.resize(6);
        load.Top = Split(load.Lines[3]);
        return load;
    }
};

TEST_F(TRecordTopTest, SavedRecordTopIsWhatTheNextStartLoads) {
    auto chart = OpenChart(kProvider, kEnrolled);
    const TWireReply saved = chart->Call("KDTV1 ADDTOP", {TRecordTop::Typical(kEnrolled).Argument()});
    ASSERT_FALSE(saved.IsError) << saved.Text;

    // The loading user is another one, and the first session still has the chart open: reading
    // does not need the record lock.
    auto nextStart = SignOn(kColleague);
    const TRecordTopLoad load = Load(*nextStart, kEnrolled);
    // Pieces not listed are not compared. Piece 13 is listed with an empty value because it must
    // come back empty.
    const std::vector<std::pair<std::size_t, std::string>> expected = {{2, "2.5-3.5"},
                                                                       {3, "Valve-Mech=Z95.2"},
                                                                       {4, "01/05/2027 9:30 AM"},
                                                                       {5, "11/01/2026"},
                                                                       {6, "Indefinite"},
                                                                       {7, "lifelong"},
                                                                       {8, "Y"},
                                                                       {9, "11/08/2026"},
                                                                       {10, "1"},
                                                                       {11, "2"},
                                                                       {12, "1"},
                                                                       {13, ""},
                                                                       {14, "1"},
                                                                       {18, "01/02/2027"},
                                                                       {21, "35"}};
    for (const auto& [piece, value] : expected)
        EXPECT_EQ(load.Piece(piece), value) << "record-top piece " << piece;
    // Each text line starts with a caret, so its first text is the second piece. The bridging line
    // differs: it starts with the flag and the comments follow.
    EXPECT_EQ(load.Lines[0], "^Call daughter first^Uses a pill box");
    EXPECT_EQ(load.Lines[1], "^Falls risk");
    EXPECT_EQ(load.Lines[2], "^Ann^Bob");
    EXPECT_EQ(load.Lines[4], "^Check CBC");
    EXPECT_EQ(load.Lines[5], "1^Enoxaparin 1 mg/kg^Stop 24 h before surgery");
    EXPECT_EQ(Query("SELECT next_day_callback FROM record_tops WHERE patient_id = ?", kEnrolled), "1");

    TStatement audit = FServer.Db().Prepare("SELECT user_id, session_id IS NOT NULL, at FROM audit WHERE "
                                            "procedure = 'KDTV1 ADDTOP' AND patient_id = ?");
    audit.Bind(1, kEnrolled);
    ASSERT_TRUE(audit.Step());
    EXPECT_EQ(audit.Int(0), kProvider);
    // Only the first ten characters, the date, are compared, so the time of day may differ between
    // runs.
    EXPECT_EQ(audit.Text(2).substr(0, 10), "2026-12-20");
}

TEST_F(TRecordTopTest, UneditedTextsStayAndAnEmptyReminderIsRemoved) {
    auto chart = OpenChart(kProvider, kEnrolled);
    ASSERT_FALSE(chart->Call("KDTV1 ADDTOP", {TRecordTop::Typical(kEnrolled).Argument()}).IsError);

    // The next run edits nothing but clears the reminder and keeps the bridging box ticked
    // without opening its dialog.
    TRecordTop second = TRecordTop::Typical(kEnrolled);
    // An empty text means two things here: for the instructions, risks, people and bridging
    // comments it means not edited, so the stored text stays, but for the reminder it means
    // removed.
    second.Special = second.Risks = second.People = second.Reminder = second.BridgingComments = "";
    // Index 17 is piece 18, the reminder's date. It is cleared together with the reminder text,
    // because one of the two without the other is not a proper reminder.
    second.Top[17] = "";
    ASSERT_FALSE(chart->Call("KDTV1 ADDTOP", {second.Argument()}).IsError);

    const TRecordTopLoad load = Load(*chart, kEnrolled);
    EXPECT_EQ(load.Lines[0], "^Call daughter first^Uses a pill box");
    EXPECT_EQ(load.Lines[1], "^Falls risk");
    EXPECT_EQ(load.Lines[2], "^Ann^Bob");
    EXPECT_EQ(load.Lines[4], "");
    EXPECT_EQ(load.Piece(18), "");
    EXPECT_EQ(load.Lines[5], "1^Enoxaparin 1 mg/kg^Stop 24 h before surgery");

    // Unticking bridging empties the dialog, so its comments go with it.
    TRecordTop third = second;
    // The comments are empty in both the second and the third save, so the flag alone decides:
    // with 1 the stored comments stay, with 0 they go.
    third.Bridging = "0";
    ASSERT_FALSE(chart->Call("KDTV1 ADDTOP", {third.Argument()}).IsError);
    EXPECT_EQ(Load(*chart, kEnrolled).Lines[5], "0");
}

TEST_F(TRecordTopTest, AnEmptiedTextIsRemovedWhileAnUneditedOneStays) {
    auto chart = OpenChart(kProvider, kEnrolled);
    ASSERT_FALSE(chart->Call("KDTV1 ADDTOP", {TRecordTop::Typical(kEnrolled).Argument()}).IsError);

    // The persons' permission withdrawn and the risks emptied; the instructions left alone.
    TRecordTop second = TRecordTop::Typical(kEnrolled);
    second.Special = "";
    // A lone caret says that the text was edited and is now empty, while an empty string says it
    // was not touched. Without this difference a text could never be removed.
    second.Risks = second.People = "^";
    ASSERT_FALSE(chart->Call("KDTV1 ADDTOP", {second.Argument()}).IsError);

    const TRecordTopLoad load = Load(*chart, kEnrolled);
    EXPECT_EQ(load.Lines[0], "^Call daughter first^Uses a pill box");
    EXPECT_EQ(load.Lines[1], "");
    EXPECT_EQ(load.Lines[2], "");
}

TEST_F(TRecordTopTest, DischargedPatientLoadsAsInactiveWithoutNextDraw) {
    auto chart = OpenChart(kProvider, kEnrolled);
    TRecordTop discharge = TRecordTop::Typical(kEnrolled);
    discharge.Top[3] = "";           // the client sends no next draw for a discharged patient
    discharge.Top[5] = "12/20/2026"; // the discharge puts today into the stop date
    // Index 9 is piece 10, the complexity, and 2 marks the patient as discharged.
    discharge.Top[9] = "2";
    ASSERT_FALSE(chart->Call("KDTV1 ADDTOP", {discharge.Argument()}).IsError);
    TRecordTopLoad load = Load(*chart, kEnrolled);
    EXPECT_EQ(load.Piece(10), "2");
    EXPECT_EQ(load.Piece(4), "");
    EXPECT_EQ(load.Piece(6), "12/20/2026");

    // A next draw sent with complexity 2 is not kept either: a discharged patient has none.
    discharge.Top[3] = "01/05/2027";
    // The earlier save left the next draw empty, so a server that merely stored what it is sent
    // would now show 01/05/2027 in piece 4.
    ASSERT_FALSE(chart->Call("KDTV1 ADDTOP", {discharge.Argument()}).IsError);
    EXPECT_EQ(Load(*chart, kEnrolled).Piece(4), "");
}

// One way to spoil a record top. Build returns the finished argument, so a case can alter either
// the fields before it is made or the list entries after it. The record top comes by value, which
// keeps one case from affecting the next.
struct TBadTop {
    const char* Name;
    std::function<TWireArgument(TRecordTop)> Build; // the typical record top, spoiled
    const char* Named;                              // what the refusal must name
};

// A case that changes the record top before it is sent.
std::function<TWireArgument(TRecordTop)> Spoilt(std::function<void(TRecordTop&)> spoil) {
    // The change is captured by value because the returned function is called later, after Spoilt
    // has returned.
    return [spoil](TRecordTop top) {
        spoil(top);
        return top.Argument();
    };
}

TEST_F(TRecordTopTest, MalformedListIsRefusedNamingTheFaultAndChangesNothing) {
    const std::vector<TBadTop> cases = {
        {"eight items",
         [](TRecordTop top) {
             TWireArgument arg = top.Argument();
             // Drops the last of the nine items, leaving 0 to 7; the refusal must state the
             // expected range.
             arg.Entries.pop_back();
             return arg;
         },
         "9 (0 to 8)"},
        {"subscripts out of order",
         [](TRecordTop top) {
             TWireArgument arg = top.Argument();
             // Items 0 and 1 stay in place and the third is renamed from 2 to 3, so the count is
             // still nine and only the check of the subscripts can find the fault.
             arg.Entries[2].Subscript = "3";
             return arg;
         },
         "item 2 is missing"},
        {"nineteen pieces", Spoilt([](TRecordTop& t) { t.Top.pop_back(); }), "19 pieces"},
        {"next draw not a date", Spoilt([](TRecordTop& t) { t.Top[3] = "soon"; }), "next draw"},
        {"reminder without date", Spoilt([](TRecordTop& t) { t.Top[17] = ""; }), "reminder"},
        {"reminder date not a date", Spoilt([](TRecordTop& t) { t.Top[17] = "13/45/2026"; }),
         "reminder date"},
        {"complexity not a number", Spoilt([](TRecordTop& t) { t.Top[9] = "x"; }), "complexity"},
        {"agreement neither Y nor N", Spoilt([](TRecordTop& t) { t.Top[7] = "yes"; }), "signed agreement"},
        {"another patient in the line", Spoilt([](TRecordTop& t) { t.Top[0] = "101"; }), "names the patient"},
        {"another user in piece 16", Spoilt([](TRecordTop& t) { t.Top[15] = "11"; }), "user"},
        {"unknown clinic", Spoilt([](TRecordTop& t) { t.Clinic = "99"; }), "clinic"},
        {"bridging flag not 0 or 1", Spoilt([](TRecordTop& t) { t.Bridging = "Y"; }), "bridging"},
        {"unknown patient", Spoilt([](TRecordTop& t) { t.Patient = t.Top[0] = "999"; }), "no patient"},
    };
    auto chart = OpenChart(kProvider, kEnrolled);
    // Taken once before the loop and compared after each case, so a partly stored record top is
    // reported under the name of the case that caused it.
    const std::vector<std::string> before = Load(*chart, kEnrolled).Lines;
    for (const TBadTop& c : cases) {
        // Each case starts from a fresh typical record top. The unknown patient is changed both in
        // the list and in the line, otherwise the check that the two agree would answer first.
        const TWireReply reply = chart->Call("KDTV1 ADDTOP", {c.Build(TRecordTop::Typical(kEnrolled))});
        EXPECT_TRUE(reply.IsError) << c.Name;
        EXPECT_NE(reply.Text.find(c.Named), std::string::npos) << c.Name << ": " << reply.Text;
        EXPECT_EQ(Load(*chart, kEnrolled).Lines, before) << c.Name;
    }
    // Record tops refused with an error reply leave no audit row, unlike refused orders, which are
    // audited.
    EXPECT_EQ(AuditRows("KDTV1 ADDTOP", kEnrolled), 0);
}

TEST_F(TRecordTopTest, ClinicNumberKeepsThePatientsOwnParameterSet) {
    // Two parameter sets of clinic 7: the record top names the clinic by its number only.
    FServer.Db().Exec(
        "INSERT INTO clinics(id, number, name, letter_heading) VALUES('7;2', 7, 'WARFARIN EAST', 'East');"
        "UPDATE record_tops SET clinic_id = '7;2' WHERE patient_id = 100;"
        "UPDATE patients SET clinic_id = '7;2' WHERE id = 100;");
    // The chart is opened after the patient has been moved to 7;2. The typical saves give the
    // clinic as a plain number, which fits both 7;1 and 7;2, so the server has to go by the set
    // the patient already has.
    auto chart = OpenChart(kProvider, kEnrolled);
    ASSERT_FALSE(chart->Call("KDTV1 ADDTOP", {TRecordTop::Typical(kEnrolled).Argument()}).IsError);
    ASSERT_FALSE(chart->Call("KDTV1 COMPTEST", {TVisitSave::Typical(kEnrolled).Argument()}).IsError);
    EXPECT_EQ(Query("SELECT clinic_id FROM record_tops WHERE patient_id = ?", kEnrolled), "7;2");
    // The flowsheet entry gets its clinic in a separate save and must arrive at the same set as
    // the record top.
    EXPECT_EQ(Query("SELECT clinic_id FROM flowsheet_entries WHERE patient_id = ?", kEnrolled), "7;2");
}

TEST_F(TRecordTopTest, RefusalQuotesTheClientsTextAsOneShortLine) {
    auto chart = OpenChart(kProvider, kEnrolled);
    TRecordTop top = TRecordTop::Typical(kEnrolled);
    // Starts like a real date, then adds a line break and 5000 characters. The refusal may quote
    // it, but without the line break and within 400 characters in all.
    top.Top[3] = "01/05/2027\r\nDROP" + std::string(5000, 'x');
    const TWireReply reply = chart->Call("KDTV1 ADDTOP", {top.Argument()});
    ASSERT_TRUE(reply.IsError);
    EXPECT_NE(reply.Text.find("next draw"), std::string::npos);
    EXPECT_EQ(reply.Text.find_first_of("\r\n"), std::string::npos);
    EXPECT_LE(reply.Text.size(), 400u);
}

TEST_F(TRecordTopTest, RecordIsWrittenOnlyByTheSessionHoldingItsLock) {
    auto chart = OpenChart(kProvider, kEnrolled);
    auto other = SignOn(kColleague);
    TRecordTop top = TRecordTop::Typical(kEnrolled);
    // Index 15 is piece 16, the user. It has to name the caller, or the check of the user could
    // refuse the save before the lock is looked at.
    top.Top[15] = std::to_string(kColleague);
    const TWireReply refused = other->Call("KDTV1 ADDTOP", {top.Argument()});
    EXPECT_TRUE(refused.IsError);
    EXPECT_NE(refused.Text.find("in use by PROVIDER,PAULA"), std::string::npos) << refused.Text;

    // Once the chart is closed nobody holds the lock; a session that never took it is refused too.
    chart->Call("KDTV1 UNLOCK", {std::to_string(kEnrolled)});
    // The two refusals differ: while someone holds the lock the reply names the holder, and when
    // nobody does it says that this session does not hold it. A free record is therefore not open
    // to writing.
    const TWireReply unlocked =
        other->Call("KDTV2 REMIND", {std::to_string(kEnrolled), "01/02/2027", "Call"});
    EXPECT_TRUE(unlocked.IsError);
    EXPECT_NE(unlocked.Text.find("does not hold the record lock"), std::string::npos) << unlocked.Text;
    EXPECT_EQ(Query("SELECT reminder_date FROM record_tops WHERE patient_id = ?", kEnrolled), "");
}

TEST_F(TRecordTopTest, ImmediateReminderIsStoredAndAnEmptyOneRemovesIt) {
    auto chart = OpenChart(kProvider, kEnrolled);
    ASSERT_FALSE(
        chart->Call("KDTV2 REMIND", {std::to_string(kEnrolled), "01/02/2027", "Check CBC^Ask about diet"})
            .IsError);
    TRecordTopLoad load = Load(*chart, kEnrolled);
    EXPECT_EQ(load.Piece(18), "01/02/2027");
    // The text was sent without a leading caret and loads with one, the same form a reminder saved
    // with the record top has.
    EXPECT_EQ(load.Lines[4], "^Check CBC^Ask about diet");
    EXPECT_EQ(AuditRows("KDTV2 REMIND", kEnrolled), 1);

    const TWireReply bad = chart->Call("KDTV2 REMIND", {std::to_string(kEnrolled), "tomorrow", "Check"});
    EXPECT_TRUE(bad.IsError);
    // The bad date refuses the whole call: the earlier reminder stays, neither replaced by the new
    // text nor removed.
    EXPECT_EQ(Load(*chart, kEnrolled).Lines[4], "^Check CBC^Ask about diet");

    // Date and text are both empty, which is how this call removes a reminder; a wrong date, as
    // above, does not.
    ASSERT_FALSE(chart->Call("KDTV2 REMIND", {std::to_string(kEnrolled), "", ""}).IsError);
    load = Load(*chart, kEnrolled);
    EXPECT_EQ(load.Piece(18), "");
    EXPECT_EQ(load.Lines[4], "");
}

TEST_F(TRecordTopTest, EnrolmentMakesTheRecordAndTheEnrollingSessionCompletesTheVisit) {
    auto run = SignOn(kProvider);
    // The check answers 1 before the enrolment and something else after it, so its answer tells
    // whether the patient can still be enrolled.
    ASSERT_EQ(Lines(*run, "KDTV1 PTCHECK", {std::to_string(kNewPatient)}).at(0), "1");

    // The completion of a new patient's visit: enrolment, record top, flowsheet entry, without a lock call.
    ASSERT_EQ(Lines(*run, "KDTV1 PTENTER", {std::to_string(kNewPatient)}).at(0), "1");
    EXPECT_NE(Lines(*run, "KDTV1 PTCHECK", {std::to_string(kNewPatient)}).at(0), "1");
    // No lock call comes before these saves. They are accepted because the enrolment leaves the
    // new record with the session that made it, which the refusal at the end of the test confirms.
    EXPECT_FALSE(run->Call("KDTV1 ADDTOP", {TRecordTop::Typical(kNewPatient).Argument()}).IsError);
    EXPECT_FALSE(run->Call("KDTV1 COMPTEST", {TVisitSave::Typical(kNewPatient).Argument()}).IsError);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM flowsheet_entries WHERE patient_id = ?", kNewPatient), 1);
    // Counted before the second enrolment is tried, so the one row belongs to the enrolment that
    // worked.
    EXPECT_EQ(AuditRows("KDTV1 PTENTER", kNewPatient), 1);

    // Enrolling twice changes nothing; another session cannot write the new record meanwhile.
    EXPECT_EQ(Lines(*run, "KDTV1 PTENTER", {std::to_string(kNewPatient)}).at(0).substr(0, 2), "0^");
    auto other = SignOn(kColleague);
    TRecordTop top = TRecordTop::Typical(kNewPatient);
    // Names the caller as the user, so that the refusal comes from the lock held by the enrolling
    // session.
    top.Top[15] = std::to_string(kColleague);
    const TWireReply refused = other->Call("KDTV1 ADDTOP", {top.Argument()});
    EXPECT_TRUE(refused.IsError);
    EXPECT_NE(refused.Text.find("in use by PROVIDER,PAULA"), std::string::npos) << refused.Text;
}

TEST_F(TRecordTopTest, ClearingCallCancelsLaterAppointmentsAndDischargeCancelsAll) {
    // Adds a later appointment beside the one on 2026-12-20 that the patient already has, so that
    // a call which spares one and cancels the other can be told apart.
    FServer.Db().Exec(
        "INSERT INTO appointments(patient_id, clinic_id, scheduled) VALUES(100, '7;1', '2027-01-05')");
    auto chart = OpenChart(kProvider, kEnrolled);
    // Gives all of the patient's appointments as one text in date order, so a single comparison
    // covers both the dates and their states.
    const std::string appointments =
        "SELECT group_concat(scheduled || '=' || status, ' ') FROM "
        "(SELECT scheduled, status FROM appointments WHERE patient_id = ? ORDER BY scheduled)";

    // Both names are refused with the name in the reply, and the query after the loop shows that
    // neither call cancelled anything.
    for (const char* clinic : {"NEW CLINIC", "NO SUCH CLINIC"}) {
        const auto reply = Lines(*chart, "KDTV1 TERASE", {std::to_string(kEnrolled), clinic});
        ASSERT_FALSE(reply.empty());
        EXPECT_EQ(reply[0].substr(0, 2), "0^") << clinic;
        EXPECT_NE(reply[0].find(clinic), std::string::npos) << reply[0];
    }
    EXPECT_EQ(Query(appointments, kEnrolled), "2026-12-20=scheduled 2027-01-05=scheduled");

    EXPECT_EQ(Split(Lines(*chart, "KDTV1 TERASE", {std::to_string(kEnrolled), "WARFARIN CLINIC"}).at(0))[0],
              "1");
    // The patient is still active, so the appointment on 2026-12-20, the day of the visit, is kept
    // and only the later one is cancelled.
    EXPECT_EQ(Query(appointments, kEnrolled), "2026-12-20=scheduled 2027-01-05=cancelled");

    TRecordTop discharge = TRecordTop::Typical(kEnrolled);
    discharge.Top[3] = "";
    discharge.Top[9] = "2";
    // The discharge has to be saved before the clearing call: the call is the same as before, and
    // only the stored complexity 2 makes it cancel the appointment of the day too.
    ASSERT_FALSE(chart->Call("KDTV1 ADDTOP", {discharge.Argument()}).IsError);
    // The clinic name is written in other letter case than before and is still found.
    Lines(*chart, "KDTV1 TERASE", {std::to_string(kEnrolled), "Warfarin Clinic"});
    EXPECT_EQ(Query(appointments, kEnrolled), "2026-12-20=cancelled 2027-01-05=cancelled");
    // Two refused and two accepted calls make four rows, so refusals of this call are audited too.
    EXPECT_EQ(AuditRows("KDTV1 TERASE", kEnrolled), 4);
}

} // namespace
