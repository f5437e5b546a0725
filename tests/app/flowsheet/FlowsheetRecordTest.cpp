// Taking the "KDTV1 FLOWTT" reply apart: groups, counts, the latest entry, the outside
// INR request text.
#include "app/flowsheet/FlowsheetRecord.h"

#include "FlowsheetReplies.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Server replies are put together here as text, given to ParseFlowsheetReply and compared with the
// record that comes back. Well-formed visits are described with TTestEntry and written out by
// EntryGroup, while bare or short headers are typed by hand. Two tables call ReadLineCounts and
// ParseDisplayDate directly. The parser is handed this fixed time as the present, so the cut-off
// for recent outside results does not move with the day the tests run.
const QDateTime kNow(QDate(2026, 12, 21), QTime(9, 0));

TEST(FlowsheetRecord, GroupsTakeTheirCommentAndComplicationLines) {
    TTestEntry first;
    first.Date = QDate(2026, 11, 2);
    first.Id = u"7"_s;
    first.Comments = {u"Doing well"_s, u"Next draw: 11/16/2026"_s};
    first.Complications = {u"MB:Minor Bleed"_s, u"C:nose bleed"_s};
    TTestEntry second;
    second.Date = QDate(2026, 11, 16);
    second.Id = u"9"_s;
    second.Inr = u">4.5"_s;
    second.Notice = u"Letter"_s;
    QStringList reply = EntryGroup(first) + EntryGroup(second);
    // A header without counts: no comment list, and no line is taken for one.
    reply.append(u"|11/30/2026^8^3.1^KWMC^5^35^^Phone^^NURSE,A^^^1"_s);

    const TFlowsheetRecord record = ParseFlowsheetReply(reply, kNow);
    ASSERT_EQ(record.Entries.size(), 3);
    // The first group has five lines (header, two comments, two complications), the second only
    // its header, and the bare header adds one: 5 + 1 + 1 = 7.
    EXPECT_EQ(record.ReplyLineCount, 7);
    const TFlowsheetEntry& a = record.Entries.at(0);
    EXPECT_EQ(*a.Comments, (QStringList{u"Doing well"_s, u"Next draw: 11/16/2026"_s}));
    EXPECT_EQ(a.Complications, (QStringList{u"MB:Minor Bleed"_s, u"C:nose bleed"_s}));
    EXPECT_EQ(a.EnteredBy, u"PROVIDER,ONE"_s);
    // The header holds 11/02/2026, so the row drops the leading zero of the day. The last cell is
    // " *" because this entry has complications; it is empty for the next one, which has none.
    EXPECT_EQ(a.GridRow(), (TFlowsheetGridRow{u"11/2/2026"_s, u"2.5"_s, u"Phone"_s, u"35"_s, u" *"_s}));
    // N = 0 gives the single comment "none".
    const TFlowsheetEntry& b = record.Entries.at(1);
    EXPECT_EQ(*b.Comments, QStringList{u"none"_s});
    EXPECT_TRUE(b.Complications.isEmpty());
    EXPECT_EQ(b.GridRow(), (TFlowsheetGridRow{u"11/16/2026"_s, u">4.5"_s, u"Letter"_s, u"35"_s, QString()}));
    EXPECT_FALSE(record.Entries.at(2).Comments.has_value());
    EXPECT_EQ(record.Entries.at(2).TimingCode(), u"1"_s);
    // The highest id wins, wherever it stands.
    EXPECT_EQ(record.LatestEntryId, u"9"_s);
    // The ids are 7, 9 and 8, so entry 1 wins although entry 2 is dated two weeks later.
    EXPECT_EQ(record.LatestEntryIndex, 1);
}

// Piece1 is the start of a header: the counts, a bar, the date. HasCounts tells unreadable counts
// from absent ones: "x,2|" still has them, with x read as 0, but an empty part before the bar or
// no bar at all means none.
struct TCountCase {
    const char* Piece1;
    int Comments;
    int Complications;
    bool HasCounts;
};

TEST(FlowsheetRecord, LineCountsOfPieceOne) {
    const TCountCase cases[] = {
        {"2,1|01/02/2026", 2, 1, true}, {"3|01/02/2026", 3, 0, true},    {"x,2|01/02/2026", 0, 2, true},
        {"1,x|01/02/2026", 1, 0, true}, {"1,-2|01/02/2026", 1, 0, true}, {"|01/02/2026", 0, 0, false},
        {"01/02/2026", 0, 0, false},
    };
    for (const TCountCase& c : cases) {
        const TLineCounts counts = ReadLineCounts(QString::fromLatin1(c.Piece1) + u"^1^2.0"_s);
        EXPECT_EQ(counts.Comments, c.Comments) << c.Piece1;
        EXPECT_EQ(counts.Complications, c.Complications) << c.Piece1;
        EXPECT_EQ(counts.HasCounts, c.HasCounts) << c.Piece1;
    }
}

TEST(FlowsheetRecord, CountsPastTheEndTakeOnlyTheLinesThere) {
    // The header announces five comments and three complications, but one line follows. Comments
    // are taken first, so they get it and nothing is left for the complications.
    const QStringList reply{u"5,3|12/01/2026^4^2.2^KWMC^5^35^5|5|5|5|5|5|5^Phone"_s, u"only comment"_s};
    const TFlowsheetRecord record = ParseFlowsheetReply(reply, kNow);
    ASSERT_EQ(record.Entries.size(), 1);
    EXPECT_EQ(*record.Entries.at(0).Comments, QStringList{u"only comment"_s});
    EXPECT_TRUE(record.Entries.at(0).Complications.isEmpty());
}

TEST(FlowsheetRecord, EmptyReplyHasNoEntries) {
    const TFlowsheetRecord record = ParseFlowsheetReply({}, kNow);
    EXPECT_TRUE(record.IsEmpty());
    // Without entries the id is "0" and Latest() is null, so callers have to test the pointer
    // before using it.
    EXPECT_EQ(record.LatestEntryId, u"0"_s);
    EXPECT_EQ(record.Latest(), nullptr);
    EXPECT_EQ(record.RecentInrList, u"^"_s);
}

struct TRecentCase {
    const char* Location;
    int DaysAgo;
    const char* Inr;
    bool Included;
};

TEST(FlowsheetRecord, OutsideInrRequestListsRecentOutsideResults) {
    const TRecentCase cases[] = {
        {"Quest Labs|555-1212|555-1313", 30, "2.4", true},
        {"KWMC||", 30, "2.4", false},
        {"PKWMC", 30, "2.4", false},
        {"Quest Labs", 30, "", false},
        // Whole months of 30.4375 days: 182 days is 5 months, 183 is 6.
        {"Quest Labs", 182, "2.6", true},
        {"Quest Labs", 183, "2.6", false},
        {"Quest Labs", 400, "2.6", false},
        {"Home monitor", 0, ">8", true},
    };
    for (const TRecentCase& c : cases) {
        TTestEntry entry;
        entry.Id = u"1"_s;
        entry.Date = kNow.date().addDays(-c.DaysAgo);
        entry.Location = QString::fromLatin1(c.Location);
        entry.Inr = QString::fromLatin1(c.Inr);
        const TFlowsheetRecord record = ParseFlowsheetReply(EntryGroup(entry), kNow);
        // The list starts with one "^" and each included result adds "^value^date", hence the two
        // carets in front of the first value. A result left out leaves the bare "^".
        const QString expected =
            c.Included ? u"^^"_s + entry.Inr + u"^"_s + ShortDateText(entry.Date) : u"^"_s;
        EXPECT_EQ(record.RecentInrList, expected) << c.Location << " " << c.DaysAgo;
    }
}

TEST(FlowsheetRecord, RequestKeepsTheFlowsheetOrder) {
    TTestEntry older;
    older.Id = u"1"_s;
    older.Date = QDate(2026, 10, 1);
    older.Location = u"Quest"_s;
    older.Inr = u"2.1"_s;
    // Date and value stay those of the Quest entry, so only the KWMC location can be what keeps
    // this one out of the list.
    TTestEntry local = older;
    local.Id = u"2"_s;
    local.Location = u"KWMC"_s;
    TTestEntry newer = older;
    newer.Id = u"3"_s;
    newer.Date = QDate(2026, 12, 1);
    newer.Inr = u"3.3"_s;
    const TFlowsheetRecord record =
        ParseFlowsheetReply(EntryGroup(older) + EntryGroup(local) + EntryGroup(newer), kNow);
    EXPECT_EQ(record.RecentInrList, u"^^2.1^10/01/2026^3.3^12/01/2026"_s);
}

// A null QDate as Expected means the text is refused; two null dates compare equal, so these cases
// need no check of their own.
struct TDateCase {
    const char* Text;
    QDate Expected;
};

TEST(FlowsheetRecord, DisplayDatesAreMonthDayYear) {
    const TDateCase cases[] = {
        {"12/21/2026", QDate(2026, 12, 21)},
        {"3/5/2026", QDate(2026, 3, 5)},
        {"03/05/26", QDate(2026, 3, 5)},
        {"12/21/2026@14:30", QDate(2026, 12, 21)},
        {" 1/4/2027 09:30", QDate(2027, 1, 4)},
        {"13/01/2026", QDate()},
        {"2/30/2026", QDate()},
        {"1/2", QDate()},
        {"1/2/3/2026", QDate()},
        {"123/1/2026", QDate()},
        {"1/1/20261", QDate()},
        {"2026-12-21", QDate(2026, 12, 21)},
        {"", QDate()},
        {"not a date", QDate()},
    };
    for (const TDateCase& c : cases)
        EXPECT_EQ(ParseDisplayDate(QString::fromLatin1(c.Text)), c.Expected) << c.Text;
}

} // namespace
