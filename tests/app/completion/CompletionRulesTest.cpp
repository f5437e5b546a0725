// The completion rules by tables: visit type and location from the visit kind, the visit
// string, the visit timing, and every line of the save message down to the whole list.
#include "app/logic/completion/CommentLine.h"
#include "app/logic/completion/CompTestList.h"
#include "app/logic/completion/ComplicationField.h"
#include "app/logic/completion/ComplicationReport.h"
#include "app/logic/completion/DrawLine.h"
#include "app/logic/completion/EncounterLocation.h"
#include "app/logic/completion/EntryLine.h"
#include "app/logic/completion/FiledInr.h"
#include "app/logic/completion/VisitString.h"
#include "app/logic/completion/VisitTiming.h"
#include "app/logic/completion/VisitTypeCode.h"

#include <gtest/gtest.h>

namespace {

using namespace completion;
using K = TVisitKind;

// Filled by position, so the order of the six codes matters. They all differ, so the rows of the
// visit type table show at once when a kind picks up another kind's code.
const TVisitTypeCodes kCodes{QStringLiteral("99441"), QStringLiteral("99442"), QStringLiteral("99201"),
                             QStringLiteral("99211"), QStringLiteral("99078"), QStringLiteral("99371")};
// In the order used here, "11" goes with the office kinds, the orientation class and no kind at
// all, "12" with phone calls and letters, and "13" with any visit marked NoFile.
const TEncounterLocations kPlaces{QStringLiteral("11"), QStringLiteral("12"), QStringLiteral("13")};

// NoFile decides the code before the kind does: PhoneSimple gives "99441" normally but "0" with
// NoFile. The category is worked out apart from the code, so that same NoFile call still moves
// from "A" to "T".
TEST(CompletionRules, VisitTypeTable) {
    struct TCase {
        K Kind;
        bool NoFile;
        const char* Code;
        const char* Category; // from "A"
    };
    // With no kind chosen the code is empty, and only NoFile turns it into "0"; the two must stay
    // distinct. A letter keeps the "A" passed in here, although SetEClinic answers "T" for the
    // same kind.
    const TCase cases[] = {
        {K::PhoneSimple, false, "99441", "T"},
        {K::PhoneComplex, false, "99442", "T"},
        {K::InitialOffice, false, "99201", "A"},
        {K::SubsequentOffice, false, "99211", "A"},
        {K::OrientationClass, false, "99078", "A"},
        {K::Letter, false, "99371", "A"},
        {K::None, false, "", "A"},
        {K::None, true, "0", "A"},
        {K::PhoneSimple, true, "0", "T"},
        {K::SubsequentOffice, true, "0", "A"},
    };
    for (const TCase& c : cases) {
        const TVisitType type = SetVisitTypeCode({c.Kind, c.NoFile}, kCodes, QStringLiteral("A"));
        // The message prints the kind's number and NoFile as 0 or 1 with nothing between them, so
        // the last digit is NoFile.
        EXPECT_EQ(type.Code, QLatin1String(c.Code)) << int(c.Kind) << c.NoFile;
        EXPECT_EQ(type.Category, QLatin1String(c.Category)) << int(c.Kind) << c.NoFile;
    }
    // The office kinds leave an earlier category alone.
    EXPECT_EQ(SetVisitTypeCode({K::InitialOffice, false}, kCodes, QStringLiteral("T")).Category,
              QStringLiteral("T"));
}

// Unlike SetVisitTypeCode, SetEClinic takes no earlier category and derives it from the kind
// alone. NoFile replaces the location with "13" but leaves the category: PhoneSimple with NoFile
// gives "13" and "T".
TEST(CompletionRules, EncounterLocationTable) {
    struct TCase {
        K Kind;
        bool NoFile;
        const char* Location;
        const char* Category;
    };
    const TCase cases[] = {
        {K::PhoneSimple, false, "12", "T"},
        {K::PhoneComplex, false, "12", "T"},
        {K::Letter, false, "12", "T"},
        {K::InitialOffice, false, "11", "A"},
        {K::SubsequentOffice, false, "11", "A"},
        {K::OrientationClass, false, "11", "A"},
        {K::None, false, "11", "A"},
        {K::PhoneSimple, true, "13", "T"},
        {K::InitialOffice, true, "13", "A"},
    };
    for (const TCase& c : cases) {
        const TEncounterPlace place = SetEClinic({c.Kind, c.NoFile}, kPlaces);
        EXPECT_EQ(place.Location, QLatin1String(c.Location)) << int(c.Kind) << c.NoFile;
        EXPECT_EQ(place.Category, QLatin1String(c.Category)) << int(c.Kind) << c.NoFile;
    }
}

TEST(CompletionRules, VisitStringNamesTheCosignerBeforeTheUser) {
    // Positional again, with the empty cosigner first and the user second. The spaces around "
    // Z79.01 " are deliberate: the expected string has them trimmed. The last value starts with
    // its own "^" and is passed on unchanged after the final "|".
    TVisitStringValues v{QString(),
                         QStringLiteral("77"),
                         QStringLiteral("ANTICOAG"),
                         QStringLiteral("99211"),
                         QStringLiteral("  Z79.01 "),
                         QStringLiteral("^SC~0^AO~^IR~^EC~^MST~^HNC~^CV~^SHAD~")};
    EXPECT_EQ(VisitString(v),
              QStringLiteral("77|ANTICOAG|99211|Z79.01|^SC~0^AO~^IR~^EC~^MST~^HNC~^CV~^SHAD~"));
    // Only the cosigner changes between the two calls, so the "42~" in front of the user is the
    // whole difference. Without a cosigner the "~" goes too.
    v.CosignerId = QStringLiteral("42");
    EXPECT_EQ(VisitString(v),
              QStringLiteral("42~77|ANTICOAG|99211|Z79.01|^SC~0^AO~^IR~^EC~^MST~^HNC~^CV~^SHAD~"));
}

// The distance counts in days whichever side of the scheduled draw the INR falls: 0 gives 0, 1
// gives 1, and 2 or more gives 2, so nine days early is also 2.
TEST(CompletionRules, VisitTimingByDaysFromTheScheduledDraw) {
    const QDate scheduled(2026, 12, 18);
    const std::pair<QDate, int> cases[] = {
        {scheduled, 0},
        {scheduled.addDays(1), 1},
        {scheduled.addDays(-1), 1},
        {scheduled.addDays(2), 2},
        {scheduled.addDays(-9), 2},
    };
    // The third argument is the code the visit already has. Passing 3 in these rows shows that two
    // valid dates replace it.
    for (const auto& [inr, code] : cases)
        EXPECT_EQ(VisitTimingCode(scheduled, inr, 3), code) << inr.toString().toStdString();
    EXPECT_EQ(VisitTimingCode(scheduled, QDate(), 3), 3); // no INR: a missed appointment stays one
    // Without a scheduled date the answer is 2, even though the code passed in is 0 and an INR
    // date is present.
    EXPECT_EQ(VisitTimingCode(QDate(), scheduled, 0), 2);
}

TEST(CompletionRules, EntryLineHasItsThirteenPiecesInOrder) {
    TEntryLineValues v;
    v.EntryDate = QStringLiteral("12/21/2026");
    v.InrValue = QStringLiteral("2.4");
    // With false the lab details are not needed, and the result is the clinic's own "KWMC",
    // checked below as piece 3.
    v.LabLocation = LabLocation(false, {});
    v.PillStrength = 2.5;
    v.WeeklyTotal = QStringLiteral("35");
    v.DailyMg = {QStringLiteral("5"), QStringLiteral("5"), QStringLiteral("5"), QStringLiteral("5"),
                 QStringLiteral("5"), QStringLiteral("5"), QStringLiteral("5")};
    // The tab and the line break are there to be cleaned out, since the notice has to fit in one
    // piece of a single line.
    v.PatientNotice = QStringLiteral("Eat\tgreens\r\nweekly");
    v.VisitDateTime = QStringLiteral("3261221.0930");
    v.UserId = QStringLiteral("77");
    v.IndicationText = QStringLiteral("ATRIAL FIBRILLATION");
    v.GoalText = QStringLiteral("2.0-3.0");
    v.VisitTimingCode = 2;
    // The split keeps empty parts, so the empty piece 1 still holds its place and the later
    // indexes stay right.
    const QStringList pieces = EntryLine(v).split(QLatin1Char('^'));
    // An assertion that stops the test, because the indexing below would run past the end of a
    // shorter list.
    ASSERT_EQ(pieces.size(), 13);
    EXPECT_EQ(pieces[0], QStringLiteral("12/21/2026"));
    EXPECT_EQ(pieces[1], QString());
    EXPECT_EQ(pieces[2], QStringLiteral("2.4"));
    EXPECT_EQ(pieces[3], QStringLiteral("KWMC"));
    EXPECT_EQ(pieces[4], QStringLiteral("2.5"));
    EXPECT_EQ(pieces[5], QStringLiteral("35"));
    // The seven daily doses are joined with "|", which keeps them together as one piece when the
    // line is split at "^".
    EXPECT_EQ(pieces[6], QStringLiteral("5|5|5|5|5|5|5"));
    EXPECT_FALSE(pieces[7].contains(QLatin1Char('\t')) || pieces[7].contains(QLatin1Char('\n')));
    EXPECT_TRUE(pieces[7].startsWith(QStringLiteral("Eat ")));
    EXPECT_EQ(pieces.mid(8), (QStringList{QStringLiteral("3261221.0930"), QStringLiteral("77"),
                                          QStringLiteral("ATRIAL FIBRILLATION"), QStringLiteral("2.0-3.0"),
                                          QStringLiteral("2")}));

    // The same values are used again with three changes. WeeklyTotal still holds "35", so the
    // "---" expected in piece 5 comes from this flag alone.
    v.RecordWeeklyTotal = false;
    // A whole strength must be written without decimals, "5" and not "5.0", while 2.5 above keeps
    // its fraction.
    v.PillStrength = 5;
    v.LabLocation = LabLocation(
        true, {QStringLiteral("CITY LAB"), QStringLiteral("555-0100"), QStringLiteral("555-0101")});
    const QStringList outside = EntryLine(v).split(QLatin1Char('^'));
    EXPECT_EQ(outside[3], QStringLiteral("CITY LAB|555-0100|555-0101"));
    EXPECT_EQ(outside[4], QStringLiteral("5"));
    EXPECT_EQ(outside[5], QStringLiteral("---"));
}

TEST(CompletionRules, DrawLineAndComplicationField) {
    struct TCase {
        const char* NoDrawDays;
        const char* Sent;
    };
    // A count of zero and one with a leading zero are both sent as empty: "05" gives "^8^^", while
    // "14" gives "14^8^^". The clinic "8;ANTICOAG CLINIC" is cut to the part before the semicolon.
    const TCase days[] = {{"", ""}, {"0", ""}, {"05", ""}, {"1", "1"}, {"14", "14"}, {"3", "3"}};
    for (const TCase& c : days)
        EXPECT_EQ(DrawLine({QLatin1String(c.NoDrawDays), QStringLiteral("8;ANTICOAG CLINIC"), std::nullopt}),
                  QLatin1String(c.Sent) + QStringLiteral("^8^^"))
            << c.NoDrawDays;
    // The Hct entry fills the fourth piece, its three values joined by "|"; the third piece stays
    // empty. A clinic without a semicolon passes through whole.
    EXPECT_EQ(
        DrawLine({QStringLiteral("2"), QStringLiteral("8"),
                  THctEntry{QStringLiteral("41"), QStringLiteral("12/20/2026"), QStringLiteral("CITY LAB")}}),
        QStringLiteral("2^8^^41|12/20/2026|CITY LAB"));

    EXPECT_EQ(ComplicationField(11, QStringLiteral("3/4/2019"), QStringLiteral("MB:Death^Minor Bleed^")),
              QStringLiteral("11|3/4/2019^MB:Death^Minor Bleed^"));
    // A zero as the first argument empties the whole field, even with a date and a report text
    // given.
    EXPECT_EQ(ComplicationField(0, QStringLiteral("3/4/2019"), QStringLiteral("MB:")), QString());
    // The text already ends in "^" and the report adds another before the "entered:" note, hence
    // the double "^^" in the result.
    EXPECT_EQ(
        ComplicationReport(QStringLiteral("MB:Death^"), QStringLiteral("12/21/2026"), QStringLiteral("jd")),
        QStringLiteral("MB:Death^^         entered: 12/21/2026 -jd"));
}

// The flags are ranked. Discharge, the first, overrides everything, as the row with all four set
// shows; entry in progress, the second, hides the complex patient heading and the next draw. Only
// when both are false do the other values shape the line.
TEST(CompletionRules, CommentLineForEveryWayTheVisitEnds) {
    struct TCase {
        TCommentLineValues Values;
        const char* Expected;
    };
    const QString next = QStringLiteral("01/04/2027@10:30");
    const QString name = QStringLiteral("JDoe");
    // The name closes the whole comment, so with a callback it moves from the draw line to the
    // callback line. The in-progress row is the one that lowercases it, from "JDoe" to "jdoe".
    const TCase cases[] = {
        {{false, false, false, false, next, {}, name}, "Next draw: 01/04/2027@10:30 -JDoe"},
        {{false, false, true, false, next, {}, name}, "COMPLEX PATIENT\r\nNext draw: 01/04/2027@10:30 -JDoe"},
        {{false, false, false, true, next, {}, name}, "Missed Appt; return: 01/04/2027@10:30 -JDoe"},
        {{false, false, false, false, next, QStringLiteral("01/05/2027"), name},
         "Next draw: 01/04/2027@10:30\r\nCallback: 01/05/2027 -JDoe"},
        {{false, true, true, false, next, {}, name}, "ENTRY IN PROGRESS - jdoe"},
        {{true, true, true, true, next, {}, name}, "Patient d/c'd from clinic - JDoe"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(CommentLine(c.Values), QLatin1String(c.Expected));
}

// Five fixed items come first, then each group of lines behind its own count: 5 + 1 + 2 comments +
// 1 + 1 instruction makes the 10 expected.
TEST(CompletionRules, CompTestListCountsCommentsAndInstructions) {
    TCompTestValues v{QStringLiteral("100"),
                      QStringLiteral("ENTRY"),
                      QStringLiteral("SAVE"),
                      QStringLiteral("^8^^"),
                      QString(),
                      {QStringLiteral("Doing well"), QStringLiteral("Next draw: 01/04/2027 -JDoe")},
                      {QStringLiteral("Please\r\nHOLD")}};
    const QStringList list = CompTestList(v);
    ASSERT_EQ(list.size(), 10);
    EXPECT_EQ(list.mid(0, 8),
              (QStringList{QStringLiteral("100"), QStringLiteral("ENTRY"), QStringLiteral("SAVE"),
                           QStringLiteral("^8^^"), QString(), QStringLiteral("2"),
                           QStringLiteral("Doing well"), QStringLiteral("Next draw: 01/04/2027 -JDoe")}));
    EXPECT_EQ(list[8], QStringLiteral("1"));
    // The line break inside the instruction must not survive, so that one instruction stays one
    // list item and agrees with its count of "1". The exact text put between the two words is left
    // open.
    EXPECT_TRUE(list[9].startsWith(QStringLiteral("Please ")));
    EXPECT_TRUE(list[9].endsWith(QStringLiteral("HOLD")));
    EXPECT_FALSE(list[9].contains(QLatin1Char('\n')));

    // Nothing commented and no letter: both counts are "0".
    const QStringList bare = CompTestList({QStringLiteral("100"),
                                           QStringLiteral("E"),
                                           QStringLiteral("TEMPSAVE"),
                                           QStringLiteral("^8^^"),
                                           QString(),
                                           {},
                                           {}});
    // The counts stay even when their groups are empty, which leaves seven items and keeps the
    // second count findable from the first.
    EXPECT_EQ(bare,
              (QStringList{QStringLiteral("100"), QStringLiteral("E"), QStringLiteral("TEMPSAVE"),
                           QStringLiteral("^8^^"), QString(), QStringLiteral("0"), QStringLiteral("0")}));
}

} // namespace

TEST(CompletionRules, AnInrIsFiledAlreadyWhenAnEntryHoldsItsDayAndValue) {
    const QDate day(2027, 1, 4);
    // The matching entry is second, behind one with another day and value, so the search has to go
    // past the first.
    const QList<QPair<QDate, QString>> filed = {{day.addDays(-28), QStringLiteral("2.1")},
                                                {day, QStringLiteral("2.7")}};
    // Day and value must both match: "2.8" on the day fails, and so does "2.7" a day later. Spaces
    // around the value are ignored, and an empty value or a null date never counts as filed.
    const struct {
        const char* Inr;
        QDate Date;
        bool Filed;
    } cases[] = {
        {"2.7", day, true}, {" 2.7 ", day, true},    {"2.8", day, false}, {"2.7", day.addDays(1), false},
        {"", day, false},   {"2.7", QDate(), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(completion::InrFiledAlready(QString::fromLatin1(c.Inr), c.Date, filed), c.Filed)
            << c.Inr << " " << c.Date.toString(Qt::ISODate).toStdString();
    EXPECT_FALSE(completion::InrFiledAlready(QStringLiteral("2.7"), day, {}));
}
