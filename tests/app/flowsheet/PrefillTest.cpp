// What the newest flowsheet entry puts into the visit entry, and what an entry left in
// progress restores.
#include "app/flowsheet/Prefill.h"

#include "FlowsheetReplies.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// The parser takes the current time as an argument; a fixed one keeps the results independent of
// the day the tests run.
const QDateTime kNow(QDate(2026, 12, 21), QTime(9, 0));
// The strength handed in as the clinic's default, used when the entry has none of its own.
constexpr float kDefaultStrength = 5.0f;

// Builds the reply text and runs it through the real parser, so the tests start from what a server
// would send. The last entry given counts as the newest.
TFlowsheetRecord RecordOf(const QList<TTestEntry>& entries) {
    QStringList reply;
    for (const TTestEntry& entry : entries)
        reply += EntryGroup(entry);
    return ParseFlowsheetReply(reply, kNow);
}

// A plain entry that each test changes only where it matters. The next draw stands in the last
// comment line, which the restoring of an entry in progress relies on.
TTestEntry Entry(const QString& id) {
    TTestEntry entry;
    entry.Id = id;
    entry.Date = QDate(2026, 12, 7);
    entry.Comments = {u"Stable"_s, u"Next draw: 12/21/2026"_s};
    return entry;
}

TEST(Prefill, ScheduleFillsMilligramsAndTabletsFollow) {
    TTestEntry newest = Entry(u"2"_s);
    newest.Schedule = u"5|5|5|5|5|5|7.5"_s;
    newest.Strength = u"2.5"_s;
    newest.Timing = u"2"_s;
    const std::optional<TNewestEntryPrefill> prefill =
        NewestEntryPrefill(RecordOf({Entry(u"1"_s), newest}), kDefaultStrength);
    ASSERT_TRUE(prefill.has_value());
    EXPECT_TRUE(prefill->HasSchedule);
    EXPECT_EQ(prefill->LastDailySchedule, u"5|5|5|5|5|5|7.5"_s);
    // The schedule holds one piece a day, seven in all: six days of 5 and one of 7.5 make 37.5 mg.
    EXPECT_EQ(prefill->Milligrams, (TDayTexts{u"5"_s, u"5"_s, u"5"_s, u"5"_s, u"5"_s, u"5"_s, u"7.5"_s}));
    EXPECT_EQ(prefill->TotalMilligrams, u"37.5"_s);
    EXPECT_FLOAT_EQ(prefill->PillStrength, 2.5f);
    EXPECT_EQ(prefill->PillStrengthText, u"2.5"_s);
    // Tablets are milligrams divided by the pill strength: 5 / 2.5 = 2 and 7.5 / 2.5 = 3, in total
    // 6 * 2 + 3 = 15.
    EXPECT_EQ(prefill->Tablets, (TDayTexts{u"2"_s, u"2"_s, u"2"_s, u"2"_s, u"2"_s, u"2"_s, u"3"_s}));
    EXPECT_EQ(prefill->TotalTablets, u"15"_s);
    EXPECT_EQ(prefill->DosingCaption, u"Current Daily Dosing"_s);
    EXPECT_FALSE(prefill->RememberedPillStrength.has_value());
    EXPECT_EQ(prefill->EntryTimingCode, u"2"_s);
}

TEST(Prefill, ScheduleDaysThatSortBeforeZeroBecomeZero) {
    TTestEntry newest = Entry(u"1"_s);
    // Empty, a minus sign and a missing day become "0"; ".5" is a dose and stays one.
    newest.Schedule = u"|-1|5|.5|5|5"_s;
    newest.Strength = u"0"_s;
    const std::optional<TNewestEntryPrefill> prefill =
        NewestEntryPrefill(RecordOf({newest}), kDefaultStrength);
    ASSERT_TRUE(prefill.has_value());
    // The six pieces are an empty one, -1, 5, .5, 5 and 5, and the seventh day is missing. What
    // counts is 5 + .5 + 5 + 5 = 15.5 mg.
    EXPECT_EQ(prefill->Milligrams, (TDayTexts{u"0"_s, u"0"_s, u"5"_s, u".5"_s, u"5"_s, u"5"_s, u"0"_s}));
    EXPECT_EQ(prefill->TotalMilligrams, u"15.5"_s);
    // A strength of "0" falls back to the clinic's default.
    EXPECT_FLOAT_EQ(prefill->PillStrength, kDefaultStrength);
    // .5 mg of a 5 mg tablet is a tenth, written with two decimals, while whole numbers have none.
    // The total is 15.5 / 5 = 3.1.
    EXPECT_EQ(prefill->Tablets[3], u"0.10"_s);
    EXPECT_EQ(prefill->Tablets[0], u"0"_s);
    EXPECT_EQ(prefill->TotalTablets, u"3.1"_s);
}

TEST(Prefill, NoScheduleSuggestsOneTabletADay) {
    TTestEntry newest = Entry(u"1"_s);
    newest.Schedule.clear();
    newest.Strength = u"7.5"_s;
    newest.Timing.clear();
    std::optional<TNewestEntryPrefill> prefill = NewestEntryPrefill(RecordOf({newest}), kDefaultStrength);
    ASSERT_TRUE(prefill.has_value());
    EXPECT_FALSE(prefill->HasSchedule);
    // Without a schedule the calculation runs the other way: the tablets are set to one a day and
    // the milligrams follow, 7 * 7.5 = 52.5.
    EXPECT_EQ(prefill->Tablets, (TDayTexts{u"1"_s, u"1"_s, u"1"_s, u"1"_s, u"1"_s, u"1"_s, u"1"_s}));
    EXPECT_EQ(prefill->TotalTablets, u"7"_s);
    EXPECT_FLOAT_EQ(prefill->PillStrength, 7.5f);
    // A strength found in the entry is remembered when there is no schedule. The default used
    // further down, once the strength is cleared, is not.
    EXPECT_EQ(prefill->RememberedPillStrength, 7.5f);
    EXPECT_EQ(prefill->Milligrams[0], u"7.5"_s);
    EXPECT_EQ(prefill->TotalMilligrams, u"52.5"_s);
    EXPECT_EQ(prefill->DosingCaption, u"Suggested Daily Dosing"_s);
    EXPECT_FALSE(prefill->EntryTimingCode.has_value());

    newest.Strength.clear();
    prefill = NewestEntryPrefill(RecordOf({newest}), kDefaultStrength);
    EXPECT_FLOAT_EQ(prefill->PillStrength, kDefaultStrength);
    EXPECT_FALSE(prefill->RememberedPillStrength.has_value());
    // One tablet of the default 5 mg on seven days.
    EXPECT_EQ(prefill->TotalMilligrams, u"35"_s);
}

// Phone and Fax are nullptr where the prefill must hold no value at all, which is not the same as
// an empty text.
struct TLocationCase {
    const char* Location;
    const char* OutsideField;
    bool OutsidePage;
    const char* Phone;
    const char* Fax;
};

TEST(Prefill, LocationDecidesTheOutsideLabFields) {
    // A location reads name|phone|fax, and an empty or missing piece gives no value. KWMC and
    // PKWMC do not count as outside laboratories, so the field stays empty and the page is not
    // selected, yet the phone number of PKWMC is still taken.
    const TLocationCase cases[] = {
        {"Quest Labs|555-1212|555-1313", "Quest Labs", true, "555-1212", "555-1313"},
        {"KWMC||", "", false, nullptr, nullptr},
        {"PKWMC|555-0000|", "", false, "555-0000", nullptr},
        {"Home monitor", "Home monitor", true, nullptr, nullptr},
        {"", "", false, nullptr, nullptr},
    };
    for (const TLocationCase& c : cases) {
        TTestEntry newest = Entry(u"1"_s);
        newest.Location = QString::fromLatin1(c.Location);
        const std::optional<TNewestEntryPrefill> prefill =
            NewestEntryPrefill(RecordOf({newest}), kDefaultStrength);
        ASSERT_TRUE(prefill.has_value());
        EXPECT_EQ(prefill->OutsideLabLocation, QString::fromLatin1(c.OutsideField)) << c.Location;
        EXPECT_EQ(prefill->SelectOutsideLabPage, c.OutsidePage) << c.Location;
        EXPECT_EQ(prefill->LabPhone.has_value(), c.Phone != nullptr) << c.Location;
        // The optional is dereferenced only where the case expects a value.
        if (c.Phone) {
            EXPECT_EQ(*prefill->LabPhone, QString::fromLatin1(c.Phone));
        }
        EXPECT_EQ(prefill->LabFax.has_value(), c.Fax != nullptr) << c.Location;
        if (c.Fax) {
            EXPECT_EQ(*prefill->LabFax, QString::fromLatin1(c.Fax));
        }
    }
}

TEST(Prefill, EmptyFlowsheetPrefillsNothing) {
    EXPECT_FALSE(NewestEntryPrefill(TFlowsheetRecord{}, kDefaultStrength).has_value());
    EXPECT_FALSE(EntryInProgress(TFlowsheetRecord{}, u"TEMPSAVE"_s).has_value());
}

TEST(EntryInProgress, RestoresCommentsNoticeAndTimingButNotTheClinicLab) {
    TTestEntry newest = Entry(u"4"_s);
    newest.Location = u"KWMC||"_s;
    newest.Notice = u"Left message"_s;
    newest.Timing = u"1"_s;
    newest.Comments = {u"Held one dose"_s, u"Next draw: 12/28/2026"_s};
    const TFlowsheetRecord record = RecordOf({Entry(u"3"_s), newest});
    // Only the status TEMPSAVE restores an entry here; an empty status and ACTIVE both give
    // nothing, although the record has entries.
    EXPECT_FALSE(EntryInProgress(record, QString()).has_value());
    EXPECT_FALSE(EntryInProgress(record, u"ACTIVE"_s).has_value());

    const std::optional<TEntryInProgress> progress = EntryInProgress(record, u"TEMPSAVE"_s);
    ASSERT_TRUE(progress.has_value());
    // The timing is a number here, made from the text "1", while the prefill above keeps its code
    // as text.
    EXPECT_EQ(progress->VisitTimingCode, 1);
    // The last line is blanked, not removed.
    EXPECT_EQ(progress->CommentLines, (QStringList{u"Held one dose"_s, QString()}));
    EXPECT_EQ(progress->PatientNotice, u"Left message"_s);
    // KWMC is not an outside laboratory, so neither its name nor an INR is restored as one.
    EXPECT_FALSE(progress->RestoreOutsideLab);
    EXPECT_FALSE(progress->RestoreOutsideInr);
    EXPECT_TRUE(progress->LabLocation.isEmpty());
}

TEST(EntryInProgress, RestoresAnOutsideLabAndItsInr) {
    TTestEntry newest = Entry(u"5"_s);
    newest.Location = u"Quest Labs|555-1212|555-1313"_s;
    newest.Inr = u"3.4"_s;
    newest.Date = QDate(2026, 12, 18);
    const std::optional<TEntryInProgress> progress =
        EntryInProgress(RecordOf({Entry(u"2"_s), newest}), u"TEMPSAVE"_s);
    ASSERT_TRUE(progress.has_value());
    EXPECT_TRUE(progress->RestoreOutsideLab);
    EXPECT_EQ(progress->LabLocation, u"Quest Labs"_s);
    EXPECT_EQ(progress->LabPhone, u"555-1212"_s);
    EXPECT_EQ(progress->LabFax, u"555-1313"_s);
    // For an outside laboratory the entry's own INR and date come back as the outside result.
    EXPECT_TRUE(progress->RestoreOutsideInr);
    EXPECT_EQ(progress->OutsideInr, u"3.4"_s);
    EXPECT_EQ(progress->OutsideInrDate, QDate(2026, 12, 18));

    // Without an INR only the laboratory comes back.
    newest.Inr.clear();
    const std::optional<TEntryInProgress> noInr = EntryInProgress(RecordOf({newest}), u"TEMPSAVE"_s);
    ASSERT_TRUE(noInr.has_value());
    EXPECT_TRUE(noInr->RestoreOutsideLab);
    EXPECT_FALSE(noInr->RestoreOutsideInr);
}

} // namespace
