// Lab orders, consult completion and the encounter data of a completed visit.
#include "WritesFixture.h"

namespace {

// Places lab orders, completes consults and files encounters over the wire, then reads the stored
// rows to see what each call kept. The tests share this patient number as text, and Encounter
// builds the argument values for the encounter tests. Order and consult refusals are mostly
// ordinary replies starting with 0^, while a bad encounter is an error reply. A session that works
// on the enrolled chart gets it through OpenChart, and the order test gives the record lock back
// before a second session opens the same chart.
const std::string kPatient = std::to_string(kEnrolled);

class TOrderEncounterTest : public TWritesTest {};

TEST_F(TOrderEncounterTest, OrderIsStoredForTheItemAndDrawTimeOrRefusedWithItsReason) {
    auto chart = OpenChart(kProvider, kEnrolled);
    const auto placed =
        Lines(*chart, "KDTV ORDER", {kPatient, "10", "ANTICOAG LOC", kInrItem, "01/05/2027@09:30"});
    ASSERT_EQ(placed.at(0).substr(0, 2), "1^");
    // The draw time is stored in another form than sent: 01/05/2027@09:30 becomes 2027-01-05
    // 09:30. The two tens are the provider ordered for and the user who ordered, the same person
    // here.
    EXPECT_EQ(Query("SELECT item_id || ' ' || due || ' ' || provider_id || ' ' || ordered_by || ' ' || "
                    "location || ' ' "
                    "|| status FROM orders WHERE patient_id = ?",
                    kEnrolled),
              "5 2027-01-05 09:30 10 10 ANTICOAG LOC unsigned");

    // Each case changes one value of the accepted order above, so the reason in the reply belongs
    // to that value. User 11 exists but lacks the key, while 999 is no user at all.
    const struct {
        const char* Name;
        std::string Provider, Item, Date;
        const char* Reason;
    } refusals[] = {
        {"provider without the key", "11", kInrItem, "01/05/2027", "COLLEAGUE,CARL does not hold the key"},
        {"unknown provider", "999", kInrItem, "01/05/2027", "not a known user"},
        {"unknown item", "10", "77", "01/05/2027", "not an orderable item"},
        {"no item", "10", "", "01/05/2027", "not an orderable item"},
        {"date not a date", "10", kCbcItem, "next week", "not a date"},
    };
    for (const auto& r : refusals) {
        const auto reply =
            Lines(*chart, "KDTV ORDER", {kPatient, r.Provider, "ANTICOAG LOC", r.Item, r.Date});
        ASSERT_FALSE(reply.empty()) << r.Name;
        EXPECT_EQ(reply[0].substr(0, 2), "0^") << r.Name;
        EXPECT_NE(reply[0].find(r.Reason), std::string::npos) << r.Name << ": " << reply[0];
    }
    EXPECT_EQ(Count("SELECT COUNT(*) FROM orders"), 1);
    // Refused orders are audited as well: one accepted and five refused make six rows, although
    // only one order is stored.
    EXPECT_EQ(AuditRows("KDTV ORDER", kEnrolled), 6);

    // A user who may not order alone orders under the provider chosen for him.
    chart->Call("KDTV1 UNLOCK", {kPatient});
    // The record lock belongs to one session at a time, so the provider's session has to release
    // it before the colleague opens the chart.
    auto colleague = OpenChart(kColleague, kEnrolled);
    EXPECT_EQ(
        Lines(*colleague, "KDTV ORDER", {kPatient, std::to_string(kCosigner), "LOC", kCbcItem, "01/05/2027"})
            .at(0)
            .substr(0, 2),
        "1^");
    // Item 6 picks out the colleague's order, as the first one was for item 5. The ordering user
    // 11 and the chosen provider 12 are kept apart.
    EXPECT_EQ(Query("SELECT ordered_by || '/' || provider_id FROM orders WHERE item_id = 6"), "11/12");
}

TEST_F(TOrderEncounterTest, CompletedConsultIsNoLongerPending) {
    auto chart = OpenChart(kProvider, kEnrolled);
    // While a consult is pending its number is the second piece of the first line; once none is
    // pending that line is just 0.
    EXPECT_EQ(Split(Lines(*chart, "KDTVX CONSULT", {kPatient, ""}).at(0)).at(1), std::to_string(kConsult));
    const std::string note =
        chart
            ->Call("NTQ CREATE RECORD",
                   {LiteralArg(kPatient), LiteralArg("1"), LiteralArg(""), LiteralArg(""), LiteralArg(""),
                    ListArg({{"\"TEXT\",1,0", "Intake."}}), LiteralArg("LOC;3261220.12;A")})
            .Text;
    // The refused attempts come before the accepted one on purpose. If any of them had completed
    // the consult, the good call below would answer that it is not pending.
    auto colleague = SignOn(kColleague);
    EXPECT_EQ(
        Lines(*colleague, "KDTV CONCOMP", {std::to_string(kConsult), note, std::to_string(kColleague)}).at(0),
        "0^The note belongs to another author.");
    EXPECT_EQ(Lines(*chart, "KDTV CONCOMP", {"77", note, "10"}).at(0).substr(0, 2), "0^");
    // The note and the consult are right, but the completing user 11 is not the caller, and this
    // gives an error reply where the other refusals give 0^.
    EXPECT_TRUE(chart->Call("KDTV CONCOMP", {std::to_string(kConsult), note, "11"}).IsError);

    EXPECT_EQ(Lines(*chart, "KDTV CONCOMP", {std::to_string(kConsult), note, "10"}).at(0), "1");
    EXPECT_EQ(Lines(*chart, "KDTVX CONSULT", {kPatient, ""}).at(0), "0");
    // The row ties the consult to the note and to the user who completed it, which the reply of 1
    // does not show.
    EXPECT_EQ(Query("SELECT status || '/' || note_id || '/' || completed_by FROM consults WHERE id = 40"),
              "complete/" + note + "/10");
    EXPECT_EQ(Lines(*chart, "KDTV CONCOMP", {std::to_string(kConsult), note, "10"}).at(0),
              "0^The consult is not pending.");
    EXPECT_GE(AuditRows("KDTV CONCOMP", kEnrolled), 2);
}

// Gives the eight values in the order the call takes them. The visit string is handed in by the
// test because it carries the most rules: people, encounter code, visit type, indication code and
// conditions, divided by bars. A co-signer stands before the provider with a tilde, as in 12~10;
// without one the provider stands alone.
std::vector<std::string> Encounter(std::string visit, std::string when = "3261220.12") {
    return {kPatient,
            std::move(visit),
            "ANTICOAG LOC",
            std::move(when),
            "T",
            "A Fib",
            "Z79.01^Long term use of anticoagulants",
            "Z95.2^Presence of prosthetic heart valve"};
}

TEST_F(TOrderEncounterTest, EncounterKeepsProviderCosignerVisitAndConditions) {
    auto chart = OpenChart(kProvider, kEnrolled);
    // Each condition is followed by a tilde and its answer: 0, 1 or nothing when unanswered. The
    // text holds carets and tildes of its own and must be kept whole, not split further.
    const std::string conditions = "^SC~0^AO~^IR~^EC~^MST~^HNC~^CV~1^SHAD~";
    std::vector<TWireArgument> args;
    // The indication code is sent with blanks around it, " I48.91 ", and must be stored as I48.91.
    for (const std::string& value : Encounter("12~10|ENC1|99213| I48.91 |" + conditions))
        args.push_back(LiteralArg(value));
    const TWireReply reply = chart->Call("KDTVX VQESET", std::move(args));
    ASSERT_FALSE(reply.IsError) << reply.Text;
    TStatement st = FServer.Db().Prepare(
        "SELECT provider_id, cosigner_id, encounter_code, visit_type, indication_code, conditions, location, "
        "visit_datetime, category, indication_text, auto_primary, auto_secondary FROM encounters WHERE "
        "patient_id = ?");
    st.Bind(1, kEnrolled);
    ASSERT_TRUE(st.Step());
    // The expected values stand in the order of the selected columns, because the loop below pairs
    // them by index. A column added to one must be added to the other at the same place.
    const std::vector<std::string> expected = {"10",
                                               "12",
                                               "ENC1",
                                               "99213",
                                               "I48.91",
                                               conditions,
                                               "ANTICOAG LOC",
                                               "3261220.12",
                                               "T",
                                               "A Fib",
                                               "Z79.01^Long term use of anticoagulants",
                                               "Z95.2^Presence of prosthetic heart valve"};
    for (int column = 0; column < static_cast<int>(expected.size()); ++column)
        EXPECT_EQ(st.Text(column), expected[static_cast<std::size_t>(column)]) << "column " << column;
    EXPECT_EQ(AuditRows("KDTVX VQESET", kEnrolled), 1);

    // A new patient's encounter is sent before the enrolment, without a record lock.
    auto newRun = SignOn(kColleague);
    std::vector<std::string> values = Encounter("11|ENC1|99211|I48.91|" + conditions);
    // Encounter fills in the enrolled patient, so the first value is replaced before the arguments
    // are built.
    values[0] = std::to_string(kNewPatient);
    std::vector<TWireArgument> newArgs;
    for (const std::string& value : values)
        newArgs.push_back(LiteralArg(value));
    EXPECT_FALSE(newRun->Call("KDTVX VQESET", std::move(newArgs)).IsError);
}

TEST_F(TOrderEncounterTest, MalformedEncounterIsRefusedAndNothingStored) {
    auto chart = OpenChart(kProvider, kEnrolled);
    const std::string conditions = "^SC~0^AO~^IR~^EC~^MST~^HNC~^CV~1^SHAD~";
    // The first case has only four parts because the conditions are left off. In the second, 12~11
    // names provider 11 while user 10 is signed on; in the third, 999 is no known user.
    const struct {
        const char* Name;
        std::vector<std::string> Values;
        const char* Named;
    } cases[] = {
        {"four-part visit string", Encounter("10|ENC1|99213|I48.91"), "visit string"},
        {"provider not the caller", Encounter("12~11|ENC1|99213|I48.91|" + conditions), "provider"},
        {"unknown co-signer", Encounter("999~10|ENC1|99213|I48.91|" + conditions), "co-signer"},
        {"condition answer 2", Encounter("10|ENC1|99213|I48.91|^SC~2^AO~"), "condition answer"},
        {"visit time not a date", Encounter("10|ENC1|99213|I48.91|" + conditions, "today"),
         "visit date/time"},
    };
    for (const auto& c : cases) {
        // Built anew for each case, since the call takes the arguments by move.
        std::vector<TWireArgument> args;
        for (const std::string& value : c.Values)
            args.push_back(LiteralArg(value));
        const TWireReply reply = chart->Call("KDTVX VQESET", std::move(args));
        EXPECT_TRUE(reply.IsError) << c.Name;
        EXPECT_NE(reply.Text.find(c.Named), std::string::npos) << c.Name << ": " << reply.Text;
    }
    EXPECT_EQ(Count("SELECT COUNT(*) FROM encounters"), 0);

    // Another session cannot file an encounter for a chart it does not hold.
    auto other = SignOn(kColleague);
    std::vector<TWireArgument> args;
    // The provider is 11, the caller himself, so the provider check cannot be what refuses this
    // encounter; what is left is the chart held by the first session.
    for (const std::string& value : Encounter("11|ENC1|99213|I48.91|" + conditions))
        args.push_back(LiteralArg(value));
    EXPECT_TRUE(other->Call("KDTVX VQESET", std::move(args)).IsError);
}

} // namespace
