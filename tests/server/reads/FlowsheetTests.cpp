// "KDTV1 FLOWTT" and "KDTV1 OUTINR" as the flowsheet page and the INR chart read them.
#include "ReadsFixture.h"

#include "server/rpc/Pieces.h"

namespace {

// Tests the flowsheet reply and the outside INR list built from it. A flowsheet reply is a flat
// run of lines in which each entry's header states how many comment and complication lines follow,
// so one wrong count would make every later line be misread. The tests store entries for one
// enrolled patient, call the procedure and walk the reply back into groups, which they compare
// with what was stored. The INR tests send a list in the client's format and check its cleaning
// and order.
struct TGroup {
    std::string Header;
    std::vector<std::string> Comments;
    std::vector<std::string> Complications;
};

// Walks a flowsheet reply the way the client does: header, N comment lines, C complication
// lines. Fails the test when the counts run past the end of the reply.
std::vector<TGroup> WalkFlowsheet(const std::vector<std::string>& lines) {
    std::vector<TGroup> groups;
    std::size_t at = 0;
    while (at < lines.size()) {
        TGroup g;
        g.Header = lines[at++];
        const std::string counts = PieceOf(PieceOf(g.Header, 1), 1, '|');
        // stoi throws when a count is not a number, which fails the test at once.
        const int n = std::stoi(PieceOf(counts, 1, ','));
        const int c = std::stoi(PieceOf(counts, 2, ','));
        // Here at already stands past the header, so ending exactly at the reply's size is correct
        // for the last group.
        EXPECT_LE(at + static_cast<std::size_t>(n + c), lines.size())
            << "counts run past the reply: " << g.Header;
        // The second condition keeps a count that is too large from reading past the lines; the
        // check above has already reported it.
        for (int i = 0; i < n && at < lines.size(); ++i)
            g.Comments.push_back(lines[at++]);
        for (int i = 0; i < c && at < lines.size(); ++i)
            g.Complications.push_back(lines[at++]);
        groups.push_back(std::move(g));
    }
    return groups;
}

class FlowsheetTest : public TReadsTest {
protected:
    FlowsheetTest() {
        AddClinic("1;1", 1, "ANTICOAGULATION CLINIC");
        AddPatient(100, "DOE,JOHN Q");
        Enrol(100, "1;1");
    }
};

TEST_F(FlowsheetTest, GroupsCarryCountsThatMatchTheirLinesOldestEntryFirst) {
    const auto first = AddEntry(100, TEntry(28, "2.4").WithComments({"Next draw: 02/24/2026 -PAULA"}));
    const auto second = AddEntry(100, TEntry(14, ">8")
                                          .WithLocation("MERCY LAB")
                                          .WithPhone("555-0100")
                                          .WithFax("555-0101")
                                          .WithComments({"Held two doses", "Next draw: 03/03/2026 -PAULA"})
                                          .WithTiming("2"));
    // The stored text holds three parts split by "^". With the date line put before them they make
    // four reply lines, hence the 4 in "2,4" below.
    AddComplication(100, second, DaysFromToday(-15), "MB:Death^Minor Bleed^C:fell at home^");
    const auto third = AddEntry(100, TEntry(0, ""));

    const TReadReply reply = Call("KDTV1 FLOWTT", {"100"});
    ASSERT_FALSE(reply.Refused) << reply.Text;
    const auto groups = WalkFlowsheet(reply.Lines());
    // Must stop here on a mismatch, since the groups are indexed below.
    ASSERT_EQ(groups.size(), 3u);

    EXPECT_EQ(PieceOf(groups[0].Header, 2), std::to_string(first));
    EXPECT_EQ(PieceOf(groups[1].Header, 2), std::to_string(second));
    EXPECT_EQ(PieceOf(groups[2].Header, 2), std::to_string(third));

    // Header pieces of the outside-lab entry.
    const std::string& h = groups[1].Header;
    // Two comments and four complication lines, then the entry's date.
    EXPECT_EQ(PieceOf(h, 1), "2,4|" + ShortDate(AddDays(Today(), -14)));
    EXPECT_EQ(PieceOf(h, 3), ">8");
    EXPECT_EQ(PieceOf(h, 4), "MERCY LAB|555-0100|555-0101");
    EXPECT_EQ(PieceOf(h, 5), "5");
    // Agrees with the seven daily amounts in piece 7: 7 x 5 = 35.
    EXPECT_EQ(PieceOf(h, 6), "35");
    EXPECT_EQ(PieceOf(h, 7), "5|5|5|5|5|5|5");
    EXPECT_EQ(PieceOf(h, 8), "phone");
    EXPECT_EQ(PieceOf(h, 10), "PROVIDER,PAULA");
    EXPECT_EQ(PieceOf(h, 13), "2");
    EXPECT_EQ(groups[1].Comments,
              (std::vector<std::string>{"Held two doses", "Next draw: 03/03/2026 -PAULA"}));
    // "MB:" is written out as "Major bleed:" and "C:" as "Comment:", while a part without a prefix
    // stays as stored. The empty part after the last "^" adds no line.
    EXPECT_EQ(groups[1].Complications,
              (std::vector<std::string>{"Complication date: " + ShortDate(AddDays(Today(), -15)),
                                        "Major bleed: Death", "Minor Bleed", "Comment: fell at home"}));

    // The clinic's own laboratory travels as its name alone: the client compares the whole piece.
    EXPECT_EQ(PieceOf(groups[0].Header, 4), "KWMC");
    // No comments: the count is 0 and no line follows.
    EXPECT_EQ(PieceOf(PieceOf(groups[2].Header, 1), 1, '|'), "0,0");
    EXPECT_TRUE(groups[2].Comments.empty());
}

TEST_F(FlowsheetTest, LineBreaksInsideStoredTextsNeverShiftTheCounts) {
    // The first comment holds a line break but must still count as one line, so the group has two
    // comments and not three.
    const auto id = AddEntry(100, TEntry(3, "2.1").WithComments({"first\r\nsecond", "third"}));
    AddComplication(100, id, DaysFromToday(-3), "C:line one\r\nline two^");
    AddEntry(100, TEntry(1, "2.2").WithComments({"after"}));
    const auto groups = WalkFlowsheet(Call("KDTV1 FLOWTT", {"100"}).Lines());
    // Had a break come through, the walk would have taken part of a text for the next header.
    ASSERT_EQ(groups.size(), 2u);
    // Carriage return and line feed each become a space, hence the two spaces.
    EXPECT_EQ(groups[0].Comments, (std::vector<std::string>{"first  second", "third"}));
    EXPECT_EQ(groups[1].Comments, (std::vector<std::string>{"after"}));
}

TEST_F(FlowsheetTest, EmptyFlowsheetAndBadPatientArguments) {
    // A known patient without entries gets an empty reply, which is not a refusal.
    EXPECT_EQ(Call("KDTV1 FLOWTT", {"100"}).Text, "");
    // Empty, not a number, unknown and negative: each must be refused with a text.
    for (const std::string bad : {"", "abc", "999", "-4"}) {
        const TReadReply reply = Call("KDTV1 FLOWTT", {bad});
        EXPECT_TRUE(reply.Refused) << "patient '" << bad << "'";
        EXPECT_FALSE(reply.Text.empty());
    }
}

TEST_F(FlowsheetTest, OutsideInrsComeOldestFirstOnTheChartScale) {
    // The list below sends these as 20, 5 and 40 days ago, so a reply in the order sent would
    // fail.
    const std::string d1 = ShortDate(AddDays(Today(), -20));
    const std::string d2 = ShortDate(AddDays(Today(), -5));
    const std::string d3 = ShortDate(AddDays(Today(), -40));
    // As the client builds it: "^" then "^" INR "^" date per entry; one pair repeated, one unreadable.
    const std::string list = "^^3.1^" + d1 + "^>12^" + d2 + "^2.2^" + d3 + "^3.1^" + d1 + "^2.0^not a date";
    // Five pairs go in and three lines come back: the repeated 3.1 is given once and the pair
    // without a readable date is dropped.
    const TReadReply reply = Call("KDTV1 OUTINR", {list});
    ASSERT_FALSE(reply.Refused) << reply.Text;
    const auto lines = reply.Lines();
    ASSERT_EQ(lines.size(), 3u);
    // Each line is INR, day number on the chart's scale, and the date as it was sent.
    EXPECT_EQ(lines[0], "2.2^" + NumberText(ChartDayNumber(TDateTime{AddDays(Today(), -40), -1})) + "^" + d3);
    EXPECT_EQ(PieceOf(lines[1], 1), "3.1");
    // The ">" stays with the value, so a result beyond the measurable range is still seen as one.
    EXPECT_EQ(lines[2], ">12^" + NumberText(ChartDayNumber(TDateTime{AddDays(Today(), -5), -1})) + "^" + d2);

    // The bare "^" is what the client's list looks like before any entry is added.
    EXPECT_EQ(Call("KDTV1 OUTINR", {"^"}).Text, "");
}

} // namespace
