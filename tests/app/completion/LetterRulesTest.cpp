// The letter rules by tables: the sentences for every way the dose was left, the hold days
// 0 to 4, the tablet glyphs, the next appointment text for every draw time mode and the text
// kept as patient instructions.
#include "app/logic/letters/LetterDates.h"
#include "app/logic/letters/LetterLines.h"
#include "app/logic/letters/LetterSentences.h"
#include "app/logic/letters/NextAppointmentText.h"
#include "app/logic/letters/TabletGlyphs.h"

#include <gtest/gtest.h>

namespace {

using namespace letters;

// Every letter sentence below is built for this fixed day, so the expected texts can spell out the
// weekday and the date. Moving it means changing "Monday, December 21, 2026" in the hold and the
// take sentences too.
const QDate kToday(2026, 12, 21); // a Monday

TEST(LetterRules, HoldSentenceForEveryHoldDayCount) {
    // The common start stops right after the date without a period, so each tail brings its own
    // punctuation.
    const QString start = QStringLiteral("Please HOLD (do not take any Warfarin (Coumadin)) as you were "
                                         "directed on Monday, December 21, 2026");
    struct TCase {
        const char* Days;
        QString Tail;
    };
    // The hold days include today, so the text names one day fewer: "3" reads as today "and for
    // the next 2 days". "0" and "1" therefore share the sentence without further days, "2" says
    // "the next day" in words, and from "3" on a blank line comes before the schedule sentence.
    const TCase cases[] = {
        {"0", QStringLiteral(".  Then continue with the schedule below.\r\n")},
        {"1", QStringLiteral(".  Then continue with the schedule below.\r\n")},
        {"2", QStringLiteral(" and the next day.  Then continue with the schedule below.\r\n")},
        {"3",
         QStringLiteral(" and for the next 2 days.  \r\n\r\nThen continue with the schedule below.\r\n")},
        {"4",
         QStringLiteral(" and for the next 3 days.  \r\n\r\nThen continue with the schedule below.\r\n")},
        // Not a whole number: nothing held beyond today.
        {"x", QStringLiteral(".  Then continue with the schedule below.\r\n")},
    };
    for (const TCase& c : cases) {
        // The texts after the kind are the hold days, the number of tablets and the tablet
        // strength in mg. A hold leaves the tablets empty.
        const TLetterChoice choice{TMedChange::Hold, QLatin1String(c.Days), {}, QStringLiteral("5"), kToday};
        // A refusal depends on the days being left out, not on their value: "0" and even "x" go
        // through and get a sentence.
        EXPECT_FALSE(RefuseLetterChoice(choice).has_value());
        const TLetterSentences s = MedChangeSentences(choice);
        EXPECT_EQ(s.Sentence, start + c.Tail) << c.Days;
        // The space before the line break belongs to the expected text. A hold closes with this
        // contact request, not with the reminder that the take and schedule choices get.
        EXPECT_EQ(s.Closing, QStringLiteral("Please contact us if you have any questions, concerns, signs of "
                                            "bleeding, or if you need to reschedule this appointment. \r\n"));
    }
}

TEST(LetterRules, TakeScheduleAndNoChangeSentencesWithTheirClosings) {
    // One text serves both closings, so a take and a schedule change must end word for word alike,
    // with the typographic apostrophe and the final line break.
    const QString remember = QStringLiteral(
        "Remember to let us know if you have missed Warfarin (Coumadin) doses, taken extra Warfarin "
        "(Coumadin) "
        "doses, or if you\u2019ve had changes in your other medications, your diet, or your health.\r\n");
    const TLetterSentences take =
        MedChangeSentences({TMedChange::Take, {}, QStringLiteral("2"), QStringLiteral("5"), kToday});
    EXPECT_EQ(take.Sentence,
              QStringLiteral("Using a 5mg tablet please take 2 tablets on Monday, December 21, 2026.  "
                             "Then continue with the schedule below.\r\n"));
    EXPECT_EQ(take.Closing, remember);
    const TLetterSentences schedule =
        MedChangeSentences({TMedChange::Schedule, {}, {}, QStringLiteral("5"), kToday});
    EXPECT_EQ(schedule.Sentence,
              QStringLiteral("There is a ***CHANGE*** to your weekly Warfarin (Coumadin) dosing, "
                             "please see the weekly dosing schedule below.\r\n"));
    EXPECT_EQ(schedule.Closing, remember);
    // No choice is passed, since without a change neither a date nor a tablet enters the text. The
    // sentence also ends without the line break that the others carry.
    const TLetterSentences none = NoChangeSentences();
    EXPECT_EQ(
        none.Sentence,
        QStringLiteral(
            "Please do not make any changes in your weekly dosages.  Continue weekly schedule as below."));
    // Just the start and the end of this closing are pinned, so its middle can be reworded without
    // touching the test.
    EXPECT_TRUE(
        none.Closing.startsWith(QStringLiteral("Please contact us if you are taking a different dosage")));
    EXPECT_TRUE(none.Closing.endsWith(QStringLiteral("reschedule this appointment. \r\n")));
}

TEST(LetterRules, HoldWithoutDaysAndTakeWithoutTabletsAreRefused) {
    // The tablets are filled in here and the days are not: a value in the other field must not
    // stand in for the one the hold needs.
    const auto hold =
        RefuseLetterChoice({TMedChange::Hold, {}, QStringLiteral("2"), QStringLiteral("5"), kToday});
    ASSERT_TRUE(hold.has_value());
    EXPECT_EQ(hold->Caption, QStringLiteral("Hold Interval Needed"));
    EXPECT_EQ(hold->Text, QStringLiteral("Please indicate number of days to hold Warfarin (Coumadin)."));
    // The reverse case, where a "2" in the hold days does not count as a number of tablets.
    const auto take =
        RefuseLetterChoice({TMedChange::Take, QStringLiteral("2"), {}, QStringLiteral("5"), kToday});
    ASSERT_TRUE(take.has_value());
    EXPECT_EQ(take->Caption, QStringLiteral("Number of Tablets Needed"));
    EXPECT_EQ(take->Text, QStringLiteral("Please indicate number of tablets to take for adjustment dose."));
    // A schedule change needs neither days nor tablets, and is accepted even with the tablet
    // strength empty.
    EXPECT_FALSE(RefuseLetterChoice({TMedChange::Schedule, {}, {}, {}, kToday}).has_value());
}

TEST(LetterRules, TabletGlyphTable) {
    // A glyph replaces the fraction only for the exact endings .25, .5 and .75, and a whole part
    // of 0 is dropped: "2.25" prints as 2¼, "0.75" as ¾ alone. Other texts come back unchanged,
    // among them "1.50", which equals a half but is written differently, and "1.5.5", which is no
    // number.
    const std::pair<const char*, QString> cases[] = {
        {"1.5", QStringLiteral("1\u00BD")},  {"0.5", QStringLiteral("\u00BD")},
        {"2.25", QStringLiteral("2\u00BC")}, {"0.75", QStringLiteral("\u00BE")},
        {"0.25", QStringLiteral("\u00BC")},  {"3.75", QStringLiteral("3\u00BE")},
        {"1.3", QStringLiteral("1.3")},      {"1.50", QStringLiteral("1.50")},
        {"2", QStringLiteral("2")},          {"", QString()},
        {"1.5.5", QStringLiteral("1.5.5")},
    };
    for (const auto& [tablets, printed] : cases)
        EXPECT_EQ(TabletGlyphText(QLatin1String(tablets)), printed) << tablets;
}

TEST(LetterRules, NextAppointmentTextForEveryDrawTimeMode) {
    const QDate next(2027, 1, 4);
    const QString date = QStringLiteral("Monday, January 4, 2027");
    // An empty mode, "0" and "1" all end in a plain period. "7" stands for a mode outside the
    // table: it adds nothing, so the text then ends without a period.
    const std::pair<const char*, const char*> modes[] = {
        {"", "."},
        {"0", "."},
        {"1", "."},
        {"2", " in the morning."},
        {"3", " in the afternoon."},
        {"4", " per Lab procedures as directed."},
        {"7", ""},
    };
    for (const auto& [mode, tail] : modes) {
        // Each mode runs without and with a time, because the time goes between the date and the
        // tail: mode "2" at 14:30 gives "Monday, January 4, 2027 at 02:30 PM in the morning." The
        // mode's words are not checked against the clock time.
        EXPECT_EQ(NextAppointmentText(next, std::nullopt, QLatin1String(mode)), date + QLatin1String(tail))
            << mode;
        EXPECT_EQ(NextAppointmentText(next, QTime(14, 30), QLatin1String(mode)),
                  date + QStringLiteral(" at 02:30 PM") + QLatin1String(tail))
            << mode;
    }
    // Hour and minute are both padded to two digits, so 9:05 prints as 09:05 AM.
    EXPECT_EQ(NextAppointmentText(next, QTime(9, 5), QStringLiteral("1")),
              date + QStringLiteral(" at 09:05 AM."));
}

TEST(LetterRules, LetterLinesAndTheInstructionsKeptFromTheApprovedText) {
    EXPECT_EQ(InrSentence(QStringLiteral("2.4"), QDate(2026, 12, 18)),
              QStringLiteral("Your last INR was 2.4 taken on Friday, December 18, 2026"));
    // A default QDate is invalid, and without a date the whole sentence is dropped, not just its
    // "taken on" part.
    EXPECT_EQ(InrSentence(QStringLiteral("2.4"), QDate()), QString());
    EXPECT_EQ(DoseLine(QStringLiteral("5")),
              QStringLiteral("Your weekly Warfarin (Coumadin) dose is (using a 5 mg tablet):"));
    // This date pads the day to two digits and has no weekday, unlike the "January 4" of the
    // appointment text.
    EXPECT_EQ(LetterDateText(QDate(2026, 3, 4)), QStringLiteral("March 04, 2026"));

    const QString memo = QStringLiteral("First line.\r\nSecond\tline.");
    // The memo comes back as one list item with its line break and tab intact, while the text
    // added to the letter must contain neither a line feed nor a tab.
    EXPECT_EQ(PatientInstructions(memo), QStringList{memo}); // line breaks kept
    EXPECT_FALSE(LetterAddText(memo).contains(QLatin1Char('\n')));
    EXPECT_FALSE(LetterAddText(memo).contains(QLatin1Char('\t')));
    const QString info = MissedAppointmentInfo({QStringLiteral("Call\tus"), QStringLiteral("soon")});
    // Two items must give exactly two parts, so the line break stands between them and not after
    // the last one, which would make a third, empty part.
    EXPECT_EQ(info.split(QStringLiteral("\r\n")).size(), 2);
    EXPECT_FALSE(info.contains(QLatin1Char('\t')));
}

} // namespace
