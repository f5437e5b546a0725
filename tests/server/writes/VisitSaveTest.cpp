// The visit save "KDTV1 COMPTEST", corrections "KDTV1 LOG" and complications filed alone
// "KDTV3 COMPENT", as the next start sees them through the flowsheet, INR, statistics and
// appointment reads.
#include "WritesFixture.h"

#include <functional>

namespace {

const std::string kPatient = std::to_string(kEnrolled);

// One flowsheet entry as the reply gives it: the header split into pieces, then the lines that
// belong to it. Piece counts from 1, so n must be at least 1; a piece past the end reads as empty,
// which lets a short header fail a comparison instead of stopping the test.
struct TEntryGroup {
    std::vector<std::string> Header;
    std::vector<std::string> Comments;
    std::vector<std::string> Complications;
    std::string Piece(std::size_t n) const { return n <= Header.size() ? Header[n - 1] : std::string(); }
};

// The "KDTV1 FLOWTT" reply read the way the client reads it: N comment and C complication lines
// follow each header.
std::vector<TEntryGroup> ReadFlowsheet(const std::vector<std::string>& lines) {
    std::vector<TEntryGroup> groups;
    // The loop has no step of its own: the header and every line taken below it move the position
    // on. Each pass uses up at least the header, so the loop ends even when both counts are zero.
    for (std::size_t at = 0; at < lines.size();) {
        TEntryGroup g;
        g.Header = Split(lines[at]);
        // The first header piece carries both counts before the bar and the entry date after it:
        // "3,0|12/19/2026" gives "3,0", hence n = 3 comments and c = 0 complications.
        const std::string counts = Split(g.Header[0], '|')[0];
        const int n = std::stoi(Split(counts, ',')[0]);
        const int c = std::stoi(Split(counts, ',')[1]);
        ++at;
        // The bound on the reply's size keeps a count that is too high from reading past the last
        // line; the group then simply holds fewer lines than announced.
        for (int i = 0; i < n && at < lines.size(); ++i)
            g.Comments.push_back(lines[at++]);
        for (int i = 0; i < c && at < lines.size(); ++i)
            g.Complications.push_back(lines[at++]);
        groups.push_back(std::move(g));
    }
    return groups;
}

class TVisitSaveTest : public TWritesTest {
protected:
    // The server is asked anew on each call, so tests can call this before and after a write and
    // compare the two states.
    std::vector<TEntryGroup> Flowsheet(TWireClient& client) {
        return ReadFlowsheet(Lines(client, "KDTV1 FLOWTT", {kPatient}));
    }
    // The status is the 13th piece of the fourth reply line. A reply that is too short gives "?"
    // and not an empty string, because empty is the value expected after a completed visit.
    std::string RecordStatus(TWireClient& client) {
        const auto lines = Lines(client, "KDTV1 ACDATA", {kPatient, "3261220.12"});
        return lines.size() > 3 ? Split(lines[3]).at(12) : std::string("?");
    }
    // All appointments come back as one string, earliest first, such as "2026-12-20=kept
    // 2027-01-05 09:30=scheduled". One comparison thus checks the dates, the statuses and that
    // there are no extra rows.
    std::string Appointments() {
        return Query(
            "SELECT group_concat(scheduled || '=' || status, ' ') FROM "
            "(SELECT scheduled, status FROM appointments WHERE patient_id = ? ORDER BY scheduled, id)",
            kEnrolled);
    }
    // The completion order: the record top first (its next draw), then the flowsheet entry.
    void Complete(TWireClient& client, const TVisitSave& save,
                  const std::string& nextDraw = "01/05/2027@9:30 AM") {
        // The ASSERT macros return from this helper only, not from the test that called it. If the
        // record top is refused, the entry is not sent, the test is marked failed and its body
        // still runs on.
        TRecordTop top = TRecordTop::Typical(kEnrolled);
        top.Top[3] = nextDraw;
        const TWireReply addTop = client.Call("KDTV1 ADDTOP", {top.Argument()});
        ASSERT_FALSE(addTop.IsError) << addTop.Text;
        const TWireReply saved = client.Call("KDTV1 COMPTEST", {save.Argument()});
        ASSERT_FALSE(saved.IsError) << saved.Text;
    }
};

TEST_F(TVisitSaveTest, SavedVisitIsTheNewestFlowsheetEntryAndItsInrCounts) {
    auto chart = OpenChart(kProvider, kEnrolled);
    // This is the starting value for the same request after the save, where the second piece must
    // have gone from 0 to 1.
    EXPECT_EQ(Split(Lines(*chart, "KDTV1 PCGOAL", {kPatient, ""}).at(0)).at(1), "0");
    TVisitSave save = TVisitSave::Typical(kEnrolled);
    save.Draw = "24^7^^"; // no draws on Tuesdays and Thursdays
    Complete(*chart, save);

    // A colleague's new connection does the reading while the provider still has the chart open,
    // so what it sees must come from the server's stored data and not from the saving session.
    auto nextStart = SignOn(kColleague);
    const auto groups = Flowsheet(*nextStart);
    ASSERT_EQ(groups.size(), 1u);
    const TEntryGroup& entry = groups.back();
    // Header pieces count from 1 while the save's Entry counts from 0: the INR is Entry[2] and
    // comes back as piece 3, the location is Entry[3] and comes back as piece 4.
    const std::vector<std::pair<std::size_t, std::string>> expected = {{3, "2.4"},
                                                                       {4, "KWMC"},
                                                                       {5, "5"},
                                                                       {6, "35"},
                                                                       {7, "5|5|5|5|5|5|5"},
                                                                       {8, "Phone - spoke with patient"},
                                                                       {10, "PROVIDER,PAULA"},
                                                                       {13, "0"}};
    for (const auto& [piece, value] : expected)
        EXPECT_EQ(entry.Piece(piece), value) << "header piece " << piece;
    EXPECT_EQ(Split(entry.Piece(1), '|').at(1), "12/20/2026");
    EXPECT_EQ(entry.Comments, TVisitSave::Typical(kEnrolled).Comments);
    ASSERT_FALSE(entry.Complications.empty());
    // The complication is looked for by its name inside the joined lines, so the check does not
    // depend on how the server lays out the text around it.
    EXPECT_NE(Join(entry.Complications).find("Minor Bleed"), std::string::npos);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM patient_instruction_lines"), 2);
    // The no-draw value set in the first piece of the draw line comes back as the 21st piece of
    // the fourth line.
    EXPECT_EQ(Split(Lines(*nextStart, "KDTV1 ACDATA", {kPatient, "3261220.12"}).at(3)).at(20), "24");

    // The clinic's own laboratory result is the header's last INR and counts for the percent in goal.
    const auto inr = Split(Lines(*nextStart, "KDTV INR", {kPatient}).at(0));
    EXPECT_EQ(inr.at(0), "2.4");
    EXPECT_EQ(inr.at(2), "12/20/2026");
    EXPECT_EQ(Split(Lines(*nextStart, "KDTV1 PCGOAL", {kPatient, ""}).at(0)).at(1), "1");

    // The visit kept today's appointment and the next draw is the one scheduled after it.
    EXPECT_EQ(Appointments(), "2026-12-20=kept 2027-01-05 09:30=scheduled");
    // One appointment is kept and one still lies ahead, yet the rate is 100: a draw that is only
    // scheduled must not lower it.
    EXPECT_EQ(Lines(*nextStart, "KDTV2 SHOWRATE", {kPatient}).at(0), "100^1");
    EXPECT_NE(Join(Lines(*nextStart, "KDTV2 PTAPPT", {"7"})).find("01/05/2027"), std::string::npos);
    EXPECT_EQ(Join(Lines(*nextStart, "KDTV2 NOACT", {"30", "7"})).find("DOE,JOHN"), std::string::npos);

    TStatement audit = FServer.Db().Prepare(
        "SELECT user_id, detail FROM audit WHERE procedure = 'KDTV1 COMPTEST' AND patient_id = ?");
    audit.Bind(1, kEnrolled);
    ASSERT_TRUE(audit.Step());
    // The audit row names the provider who saved, although the colleague did the reading; its
    // detail must carry the same entry identifier that the flowsheet shows in piece 2.
    EXPECT_EQ(audit.Int(0), kProvider);
    EXPECT_NE(audit.Text(1).find("entry " + entry.Piece(2)), std::string::npos);
}

TEST_F(TVisitSaveTest, TemporarySaveIsRestoredAndCompletedInPlace) {
    auto chart = OpenChart(kProvider, kEnrolled);
    TVisitSave inProgress = TVisitSave::Typical(kEnrolled);
    inProgress.Mode = "TEMPSAVE";
    // The temporary save goes without a complication and with comments of its own, so it can be
    // told apart from the finished visit that replaces it.
    inProgress.Complication.clear();
    inProgress.Comments = {"Dose discussed.", "entry in progress - p. provider"};
    // The next draw is given as the day of the visit itself, so no second appointment is expected
    // and the list below holds only the one of 2026-12-20, still scheduled.
    Complete(*chart, inProgress, "12/20/2026");
    EXPECT_EQ(RecordStatus(*chart), "TEMPSAVE");
    auto groups = Flowsheet(*chart);
    ASSERT_EQ(groups.size(), 1u);
    // The identifier is kept from the temporary save; the finished visit must come back under the
    // same one, which shows that the row was completed and not replaced by another.
    const std::string id = groups[0].Piece(2);
    EXPECT_EQ(groups[0].Comments, inProgress.Comments);
    // A temporary save keeps no appointment.
    EXPECT_EQ(Appointments(), "2026-12-20=scheduled");

    // The next run finishes the same entry.
    TVisitSave finished = TVisitSave::Typical(kEnrolled);
    Complete(*chart, finished);
    // Completing the visit clears the status, so empty is the expected answer here and differs
    // from the "?" that stands for a reply too short to read.
    EXPECT_EQ(RecordStatus(*chart), "");
    groups = Flowsheet(*chart);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].Piece(2), id);
    EXPECT_EQ(groups[0].Comments, finished.Comments);
    // Both saves carried an INR for the same visit, but only one laboratory row may remain, or the
    // result would count twice.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM labs WHERE test = 'INR' AND patient_id = ?", kEnrolled), 1);

    // A later visit is a new entry with a higher identifier.
    finished.Entry[8] = "3261220.153";
    Complete(*chart, finished, "01/19/2027");
    groups = Flowsheet(*chart);
    ASSERT_EQ(groups.size(), 2u);
    // The later visit comes last in the reply. The identifiers are compared as numbers because, as
    // text, "10" would sort before "9".
    EXPECT_GT(std::stoll(groups[1].Piece(2)), std::stoll(id));
}

TEST_F(TVisitSaveTest, OutsideLabEntryKeepsItsLocationAndFeedsTheOutsideInrs) {
    auto chart = OpenChart(kProvider, kEnrolled);
    TVisitSave outside = TVisitSave::Typical(kEnrolled);
    outside.Entry[0] = "12/18/2026";
    outside.Entry[2] = "3.1";
    outside.Entry[3] = "QUEST LAB|555-1234|555-9876";
    // The fourth piece holds the hematocrit, its draw date and its location, separated by bars.
    // The 38 is read back at the end of the test through the request for HCT values.
    outside.Draw = "^7^^38|12/18/2026|QUEST LAB";
    Complete(*chart, outside);

    const auto groups = Flowsheet(*chart);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].Piece(4), "QUEST LAB|555-1234|555-9876");
    // Not a result of the clinic's laboratory: no local INR point, but the client's outside INR
    // request (built from this entry) gives it back for the chart.
    EXPECT_TRUE(Lines(*chart, "KDTV INR", {kPatient}).empty());
    // The request is put together from the stored header: piece 3 and the date after the bar in
    // piece 1 make "^^3.1^12/18/2026". The INR and date must survive the save unchanged for the
    // lookup to give the result back.
    const auto outsideInrs =
        Lines(*chart, "KDTV1 OUTINR", {"^^" + groups[0].Piece(3) + "^" + Split(groups[0].Piece(1), '|')[1]});
    ASSERT_EQ(outsideInrs.size(), 1u);
    EXPECT_EQ(Split(outsideInrs[0]).at(0), "3.1");
    EXPECT_EQ(Split(outsideInrs[0]).at(2), "12/18/2026");
    EXPECT_EQ(Split(Lines(*chart, "KDTV HCT", {kPatient}).at(0)).at(0), "38");
}

// One refused save: Build turns a good save into the faulty argument, and Named is a fragment that
// the error text must contain. Build returns the finished argument and not the save, so a case can
// also damage the numbered items after they have been laid out.
struct TBadSave {
    const char* Name;
    std::function<TWireArgument(TVisitSave)> Build;
    const char* Named;
};

// The change is made on the save's fields and the argument is built afterwards. The change is
// captured by value because the returned function is called long after this one has ended.
std::function<TWireArgument(TVisitSave)> Spoilt(std::function<void(TVisitSave&)> spoil) {
    return [spoil](TVisitSave save) {
        spoil(save);
        return save.Argument();
    };
}

TEST_F(TVisitSaveTest, MalformedSaveIsRefusedNamingTheFaultAndChangesNothing) {
    const std::vector<TBadSave> cases = {
        {"comment count too high",
         [](TVisitSave s) {
             TWireArgument arg = s.Argument();
             // Item 5 is the comment count. With 5 instead of 2 the comments would take items 6 to
             // 10, so the next item wanted is number 11, one past the last item sent.
             arg.Entries[5].Value = "5";
             return arg;
         },
         "item 11 is missing"},
        {"an item too many",
         [](TVisitSave s) {
             TWireArgument arg = s.Argument();
             // The added item takes the next free number, so the numbering has no gap and the only
             // fault is that no count covers it.
             arg.Entries.push_back({std::to_string(arg.Entries.size()), "extra"});
             return arg;
         },
         "counts account for"},
        {"instructions cut short",
         [](TVisitSave s) {
             TWireArgument arg = s.Argument();
             // The last instruction line is dropped while the count sent for the instructions
             // stays the same, so the server runs out of items before that count is met.
             arg.Entries.pop_back();
             return arg;
         },
         "is missing"},
        {"save mode", Spoilt([](TVisitSave& s) { s.Mode = "SAVED"; }), "save mode"},
        {"twelve entry pieces", Spoilt([](TVisitSave& s) { s.Entry.pop_back(); }), "12 pieces"},
        {"entry date not a date", Spoilt([](TVisitSave& s) { s.Entry[0] = "yesterday"; }), "entry date"},
        {"six-day schedule", Spoilt([](TVisitSave& s) { s.Entry[6] = "5|5|5|5|5|5"; }), "weekly schedule"},
        {"visit time not a date", Spoilt([](TVisitSave& s) { s.Entry[8] = "soon"; }), "visit date/time"},
        {"another user", Spoilt([](TVisitSave& s) { s.Entry[9] = "11"; }), "user"},
        {"timing code", Spoilt([](TVisitSave& s) { s.Entry[12] = "4"; }), "timing code"},
        {"three-piece draw line", Spoilt([](TVisitSave& s) { s.Draw = "^7^"; }), "draw line"},
        {"no-draw day 6", Spoilt([](TVisitSave& s) { s.Draw = "16^7^^"; }), "no-draw days"},
        {"unknown clinic", Spoilt([](TVisitSave& s) { s.Draw = "^99^^"; }), "clinic"},
        {"HCT date", Spoilt([](TVisitSave& s) { s.Draw = "^7^^38|someday|QUEST"; }), "HCT draw date"},
        {"complication date", Spoilt([](TVisitSave& s) { s.Complication = "10|x^Minor Bleed^"; }),
         "complication"},
        {"complication code", Spoilt([](TVisitSave& s) { s.Complication = "abc|12/20/2026^Minor Bleed^"; }),
         "code"},
        {"patient not enrolled", Spoilt([](TVisitSave& s) { s.Patient = std::to_string(kNewPatient); }),
         "not enrolled"},
    };
    auto chart = OpenChart(kProvider, kEnrolled);
    // A good save comes first so that there are rows a refused save could disturb: an entry,
    // comments, a complication, laboratory results and appointment statuses.
    Complete(*chart, TVisitSave::Typical(kEnrolled));
    // The state is folded into one string of counts and appointment statuses. The count of audit
    // rows is part of it, so a refused save must not leave an audit row either.
    const std::string rows =
        "SELECT (SELECT COUNT(*) FROM flowsheet_entries) || '/' || (SELECT COUNT(*) FROM "
        "flowsheet_comment_lines) || "
        "'/' || (SELECT COUNT(*) FROM complications) || '/' || (SELECT COUNT(*) FROM labs) || '/' || "
        "(SELECT group_concat(status) FROM appointments) || '/' || (SELECT COUNT(*) FROM audit WHERE "
        "procedure = "
        "'KDTV1 COMPTEST')";
    const std::string before = Query(rows);
    for (const TBadSave& c : cases) {
        // Each case starts from a fresh typical save, so the fault of one case does not carry over
        // into the next.
        const TWireReply reply = chart->Call("KDTV1 COMPTEST", {c.Build(TVisitSave::Typical(kEnrolled))});
        EXPECT_TRUE(reply.IsError) << c.Name;
        EXPECT_NE(reply.Text.find(c.Named), std::string::npos) << c.Name << ": " << reply.Text;
        EXPECT_EQ(Query(rows), before) << c.Name;
    }
}

TEST_F(TVisitSaveTest, CorrectionShowsOnTheNextLoadAndCanRemoveComplications) {
    auto chart = OpenChart(kProvider, kEnrolled);
    Complete(*chart, TVisitSave::Typical(kEnrolled));
    // The identifier comes from the flowsheet, as a correction must name the entry it changes.
    const std::string id = Flowsheet(*chart).at(0).Piece(2);
    const std::vector<std::string> comments = {"INR in goal, no change.",
                                               "Edited by: P. Provider - 12/20/2026 10:00",
                                               "Next draw: 01/05/2027@9:30 AM -P. Provider"};
    // The order is fixed: patient, entry, date, INR, contact, the value shown in header piece 6,
    // user and comment count, followed by the comments. The count is taken from the same list that
    // is appended next, so the two cannot disagree.
    std::vector<std::string> items = {kPatient,
                                      id,
                                      "12/19/2026",
                                      "2.8",
                                      "Letter sent",
                                      "36",
                                      std::to_string(kProvider),
                                      std::to_string(comments.size())};
    items.insert(items.end(), comments.begin(), comments.end());
    const TWireReply corrected = chart->Call("KDTV1 LOG", {Numbered(items), LiteralArg("0")});
    ASSERT_FALSE(corrected.IsError) << corrected.Text;

    TEntryGroup entry = Flowsheet(*chart).at(0);
    // Three comments and no complications: the typical save had filed a complication, and the
    // correction sent with "0" as its second parameter took it off.
    EXPECT_EQ(entry.Piece(1), "3,0|12/19/2026");
    EXPECT_EQ(entry.Piece(3), "2.8");
    EXPECT_EQ(entry.Piece(6), "36");
    EXPECT_EQ(entry.Piece(8), "Letter sent");
    EXPECT_EQ(entry.Comments, comments);
    const auto inr = Split(Lines(*chart, "KDTV INR", {kPatient}).at(0));
    // The correction reaches the laboratory result as well as the entry: both its value and its
    // date move, from 2.4 on 12/20 to 2.8 on 12/19.
    EXPECT_EQ(inr.at(0), "2.8");
    EXPECT_EQ(inr.at(2), "12/19/2026");
    EXPECT_EQ(AuditRows("KDTV1 LOG", kEnrolled), 1);

    // Deleting the entry empties its cells; the row stays with its date and the deletion line.
    const std::vector<std::string> deletion = {kPatient,
                                               id,
                                               "12/19/2026",
                                               "",
                                               "",
                                               "",
                                               std::to_string(kProvider),
                                               "1",
                                               "Entry deleted by: P. Provider on 12/20/2026"};
    ASSERT_FALSE(chart->Call("KDTV1 LOG", {Numbered(deletion), LiteralArg("")}).IsError);
    entry = Flowsheet(*chart).at(0);
    // The single deletion line replaces the three earlier comments, so the counts go from "3,0" to
    // "1,0" while the date stays.
    EXPECT_EQ(entry.Piece(1), "1,0|12/19/2026");
    EXPECT_EQ(entry.Piece(3), "");
    EXPECT_EQ(entry.Comments, std::vector<std::string>{"Entry deleted by: P. Provider on 12/20/2026"});
    // Emptying the INR also takes the result out of the INR list; otherwise a deleted entry would
    // still supply the patient's last INR.
    EXPECT_TRUE(Lines(*chart, "KDTV INR", {kPatient}).empty());
}

// A visit saved without an INR (missed appointment) and corrected later with the INR that was
// drawn: the header and chart see that INR as they would have from a save that carried it.
TEST_F(TVisitSaveTest, CorrectionThatGivesAnEntryItsFirstInrPutsItOnFile) {
    auto chart = OpenChart(kProvider, kEnrolled);
    TVisitSave missed = TVisitSave::Typical(kEnrolled);
    // Without an INR the save files no result, which the ASSERT below confirms; only then does the
    // single result found later prove that the correction created it.
    missed.Entry[2] = "";
    missed.Entry[12] = "3";
    Complete(*chart, missed);
    ASSERT_TRUE(Lines(*chart, "KDTV INR", {kPatient}).empty());
    const std::string id = Flowsheet(*chart).at(0).Piece(2);
    const std::vector<std::string> items = {kPatient,
                                            id,
                                            "12/20/2026",
                                            "2.6",
                                            "Phone",
                                            "35",
                                            std::to_string(kProvider),
                                            "1",
                                            "Edited by: P. Provider"};
    ASSERT_FALSE(chart->Call("KDTV1 LOG", {Numbered(items), LiteralArg("")}).IsError);
    const auto inr = Lines(*chart, "KDTV INR", {kPatient});
    ASSERT_EQ(inr.size(), 1u);
    EXPECT_EQ(Split(inr[0]).at(0), "2.6");
    // A second correction changes that result instead of adding another.
    auto again = items;
    // Only the INR changes, 2.6 to 2.7, for the same entry, so the list must still hold one line
    // and show the newer value.
    again[3] = "2.7";
    ASSERT_FALSE(chart->Call("KDTV1 LOG", {Numbered(again), LiteralArg("")}).IsError);
    const auto corrected = Lines(*chart, "KDTV INR", {kPatient});
    ASSERT_EQ(corrected.size(), 1u);
    EXPECT_EQ(Split(corrected[0]).at(0), "2.7");
}

TEST_F(TVisitSaveTest, MalformedCorrectionIsRefusedAndTheEntryStaysAsItWas) {
    auto chart = OpenChart(kProvider, kEnrolled);
    Complete(*chart, TVisitSave::Typical(kEnrolled));
    const std::string id = Flowsheet(*chart).at(0).Piece(2);
    // The list has items 0 to 8, with the count as item 7 and one comment as item 8. A count of 2
    // therefore asks for item 9, which was not sent, and a count of 0 leaves item 8 unaccounted
    // for.
    auto items = [&](std::string entry, std::string date, std::string user, std::string count) {
        return std::vector<std::string>{kPatient, entry, date,  "2.8",         "Letter",
                                        "36",     user,  count, "Edited by: X"};
    };
    const struct {
        const char* Name;
        std::vector<std::string> Items;
        std::string Second;
        const char* Named;
    } cases[] = {
        {"unknown entry", items("9999", "12/19/2026", "10", "1"), "", "no flowsheet entry 9999"},
        {"date not a date", items(id, "19 Dec", "10", "1"), "", "entry date"},
        {"another user", items(id, "12/19/2026", "11", "1"), "", "user"},
        {"count too high", items(id, "12/19/2026", "10", "2"), "", "item 9 is missing"},
        {"count too low", items(id, "12/19/2026", "10", "0"), "", "count accounts for"},
        {"second parameter", items(id, "12/19/2026", "10", "1"), "1", "second parameter"},
    };
    // The whole reply is compared, joined with line breaks, so a change in any piece, comment or
    // complication line shows, as does a change in the number of lines.
    const std::string before = Join(Lines(*chart, "KDTV1 FLOWTT", {kPatient}), '\n');
    for (const auto& c : cases) {
        const TWireReply reply = chart->Call("KDTV1 LOG", {Numbered(c.Items), LiteralArg(c.Second)});
        EXPECT_TRUE(reply.IsError) << c.Name;
        EXPECT_NE(reply.Text.find(c.Named), std::string::npos) << c.Name << ": " << reply.Text;
        EXPECT_EQ(Join(Lines(*chart, "KDTV1 FLOWTT", {kPatient}), '\n'), before) << c.Name;
    }
    // Each of the corrections above was refused, so none may have left an audit row.
    EXPECT_EQ(AuditRows("KDTV1 LOG", kEnrolled), 0);
}

TEST_F(TVisitSaveTest, ComplicationFiledAloneIsKeptWithoutAnEntry) {
    auto chart = OpenChart(kProvider, kEnrolled);
    // The report contains carets of its own and travels as a single argument; it must be stored
    // whole, not cut at the first one.
    const std::string report = "Thrombotic event^C:Calf pain^         entered: 12/20/2026 -P. Provider";
    const TWireReply filed =
        chart->Call("KDTV3 COMPENT", {kPatient, std::to_string(kProvider), "100", report, "12/19/2026"});
    ASSERT_FALSE(filed.IsError) << filed.Text;
    TStatement st = FServer.Db().Prepare("SELECT code, event_date, description, entry_id IS NULL, created_by "
                                         "FROM complications WHERE patient_id = ?");
    st.Bind(1, kEnrolled);
    ASSERT_TRUE(st.Step());
    EXPECT_EQ(st.Int(0), 100);
    // The date is sent as 12/19/2026 and stored with the year first.
    EXPECT_EQ(st.Text(1), "2026-12-19");
    EXPECT_EQ(st.Text(2), report);
    // The query returns the result of IS NULL, so 1 means that the complication belongs to no
    // flowsheet entry.
    EXPECT_EQ(st.Int(3), 1);
    EXPECT_EQ(st.Int(4), kProvider);
    st.Reset(); // ends the test's read snapshot, so the counts below see later saves
    EXPECT_EQ(AuditRows("KDTV3 COMPENT", kEnrolled), 1);

    // Each row differs from the accepted report in one argument: a code of 0, a date that is no
    // date, a user other than the one signed on, and an empty report.
    for (const auto& bad : std::vector<std::vector<std::string>>{
             {kPatient, std::to_string(kProvider), "0", report, "12/19/2026"},
             {kPatient, std::to_string(kProvider), "100", report, "someday"},
             {kPatient, std::to_string(kColleague), "100", report, "12/19/2026"},
             {kPatient, std::to_string(kProvider), "100", "", "12/19/2026"}}) {
        std::vector<TWireArgument> args;
        for (const std::string& value : bad)
            args.push_back(LiteralArg(value));
        EXPECT_TRUE(chart->Call("KDTV3 COMPENT", std::move(args)).IsError) << Join(bad);
    }
    EXPECT_EQ(Count("SELECT COUNT(*) FROM complications WHERE patient_id = ?", kEnrolled), 1);

    // A patient not yet enrolled has no chart to hold: the report is kept all the same, and the
    // patient stays unenrolled. Another session cannot file one for the chart held above.
    auto newRun = SignOn(kColleague);
    const std::string newPatient = std::to_string(kNewPatient);
    const TWireReply newReport = newRun->Call(
        "KDTV3 COMPENT", {newPatient, std::to_string(kColleague), "10", "Minor Bleed^", "12/19/2026"});
    EXPECT_TRUE(newReport.Received);
    EXPECT_FALSE(newReport.IsError) << newReport.Text;
    EXPECT_EQ(Count("SELECT COUNT(*) FROM complications WHERE patient_id = ?", kNewPatient), 1);
    // Filing the report must not enroll the patient as a side effect, so there is still no record
    // top.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM record_tops WHERE patient_id = ?", kNewPatient), 0);
    EXPECT_TRUE(newRun
                    ->Call("KDTV3 COMPENT",
                           {kPatient, std::to_string(kColleague), "10", "Minor Bleed^", "12/19/2026"})
                    .IsError);
    // The count is still 1 from the first report: neither the four faulty ones nor the colleague's
    // attempt on the held chart added a row.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM complications WHERE patient_id = ?", kEnrolled), 1);
}

} // namespace
