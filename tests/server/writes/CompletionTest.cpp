// One whole visit completion in the order the client sends it, and what the next start finds.
#include "WritesFixture.h"

#include "broker/wire/Scramble.h"

namespace {

const std::string kPatient = std::to_string(kEnrolled);

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class TCompletionTest : public TWritesTest {};

TEST_F(TCompletionTest, CompletedVisitIsWhatTheNextStartFinds) {
    auto chart = OpenChart(kProvider, kEnrolled);

    // Note submitted from the editor: signature checked, note created unsigned.
    ASSERT_EQ(Lines(*chart, "KDTV SIGCHECK", {"SIGN10"}).at(0), "1");
    // The reply's text is the new note's id, which the update, the signing and the consult below
    // all refer to.
    const TWireReply created = chart->Call(
        "NTQ CREATE RECORD", {LiteralArg(kPatient), LiteralArg("1"), LiteralArg(""), LiteralArg(""),
                              LiteralArg(""), ListArg({{"\"TEXT\",1,0", "Anticoagulation intake note."}}),
                              LiteralArg("ANTICOAG LOC;3261220.12;A")});
    ASSERT_FALSE(created.IsError) << created.Text;
    const std::string note = created.Text;

    // "&Complete visit": orders, encounter, clearing call, record top, flowsheet entry, note.
    EXPECT_EQ(Lines(*chart, "KDTV ORDER", {kPatient, "10", "ANTICOAG LOC", kInrItem, "01/05/2027@09:30"})
                  .at(0)
                  .substr(0, 2),
              "1^");
    // The values are spelled as std::string because a braced list in a range-for needs one element
    // type, and kPatient already is one.
    std::vector<TWireArgument> encounter;
    for (const std::string& value :
         {kPatient, std::string("10|ENC1|99212|I48.91|^SC~^AO~^IR~^EC~^MST~^HNC~^CV~^SHAD~"),
          std::string("ANTICOAG LOC"), std::string("3261220.12"), std::string("A"), std::string("A Fib"),
          std::string("^"), std::string("^")})
        encounter.push_back(LiteralArg(value));
    EXPECT_FALSE(chart->Call("KDTVX VQESET", std::move(encounter)).IsError);
    EXPECT_EQ(Split(Lines(*chart, "KDTV1 TERASE", {kPatient, "WARFARIN CLINIC"}).at(0))[0], "1");
    EXPECT_FALSE(chart->Call("KDTV1 ADDTOP", {TRecordTop::Typical(kEnrolled).Argument()}).IsError);
    EXPECT_FALSE(chart->Call("KDTV1 COMPTEST", {TVisitSave::Typical(kEnrolled).Argument()}).IsError);
    // A successful update answers with the id of the note it changed.
    EXPECT_EQ(Lines(*chart, "NTQ UPDATE RECORD",
                    {LiteralArg(note), ListArg({{"(1205)", "ANTICOAG LOC"}, {"(1211)", "ANTICOAG LOC"}})})
                  .at(0),
              note);
    // Signing takes the code scrambled, while the check at the start sent it plain.
    EXPECT_EQ(Lines(*chart, "NTQ SIGN RECORD", {note, ScrambleText("SIGN10")}).at(0), "1");
    // The start note closes the pending consult, then the window closes.
    const auto consults = Lines(*chart, "KDTVX CONSULT", {kPatient, ""});
    // Exactly one consult is pending before completion. Its second field identifies it to the
    // closing call, together with the signed note.
    ASSERT_EQ(consults.size(), 1u);
    EXPECT_EQ(Lines(*chart, "KDTV CONCOMP", {Split(consults[0]).at(1), note, "10"}).at(0), "1");
    chart->Call("KDTV1 UNLOCK", {kPatient});

    // Another user opens the same patient, so what is found must come from what the visit stored
    // and not from the first session.
    auto nextStart = OpenChart(kColleague, kEnrolled);
    const auto top = Split(Lines(*nextStart, "KDTV1 ACDATA", {kPatient, "3261220.12"}).at(3));
    // The same date and time as in the order above, shown in the chart's own format.
    EXPECT_EQ(top.at(3), "01/05/2027 9:30 AM");
    EXPECT_EQ(top.at(12), "");
    const auto flowsheet = Lines(*nextStart, "KDTV1 FLOWTT", {kPatient});
    ASSERT_FALSE(flowsheet.empty());
    EXPECT_EQ(Split(flowsheet[0]).at(2), "2.4");
    // A single "0" is the answer when no consult is pending any more.
    EXPECT_EQ(Lines(*nextStart, "KDTVX CONSULT", {kPatient, ""}).at(0), "0");
    EXPECT_EQ(Query("SELECT status FROM notes WHERE id = ?", std::stoll(note)), "signed");
    // The inner query sorts the rows before they are joined, since the expected text depends on
    // their order.
    EXPECT_EQ(Query("SELECT group_concat(scheduled || '=' || status, ' ') FROM "
                    "(SELECT scheduled, status FROM appointments WHERE patient_id = ? ORDER BY scheduled)",
                    kEnrolled),
              "2026-12-20=kept 2027-01-05 09:30=scheduled");

    // Every write of the visit left its audit row under the user who made it.
    for (const char* procedure :
         {"NTQ CREATE RECORD", "KDTV ORDER", "KDTVX VQESET", "KDTV1 TERASE", "KDTV1 ADDTOP", "KDTV1 COMPTEST",
          "NTQ UPDATE RECORD", "NTQ SIGN RECORD", "KDTV CONCOMP"}) {
        // Without a matching row the aggregates still return one row, with a count of 0, so a
        // missing audit entry shows up in the count and not in Step().
        TStatement st = FServer.Db().Prepare("SELECT COUNT(*), MIN(user_id), MAX(user_id), MIN(at) FROM "
                                             "audit WHERE procedure = ? AND patient_id = ?");
        st.Bind(1, procedure).Bind(2, kEnrolled);
        ASSERT_TRUE(st.Step());
        EXPECT_EQ(st.Int(0), 1) << procedure;
        // Smallest and largest user id both equal the provider's, so no row can belong to anyone
        // else.
        EXPECT_EQ(st.Int(1), kProvider) << procedure;
        EXPECT_EQ(st.Int(2), kProvider) << procedure;
        EXPECT_EQ(st.Text(3).substr(0, 10), "2026-12-20") << procedure;
    }
}

} // namespace
