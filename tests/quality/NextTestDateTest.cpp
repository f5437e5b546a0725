// The suggested next test date: the interval from the last INR, off weekends and no-draw days.
#include "quality/NextTestDate.h"

#include <gtest/gtest.h>

using namespace quality;

namespace {

// A fixed day in place of the clock keeps the expected dates stable; 16 December plus 14 days is
// Wednesday the 30th.
constexpr TCivilDate kToday{2026, 12, 16}; // a Wednesday

struct TNextCase {
    const char* Name;
    std::optional<TCivilDate> LastInr;
    int Interval;
    // One digit for a weekday, 1 for Monday; an empty text closes no weekday. Weekends are skipped
    // in either case.
    const char* NoDrawDays;
    std::optional<TCivilDate> Expected;
};

class NextTestDates : public testing::TestWithParam<TNextCase> {};

TEST_P(NextTestDates, LandOnADrawDay) {
    const TNextCase& c = GetParam();
    const std::optional<TCivilDate> next = NextTestDate(c.LastInr, kToday, c.Interval, c.NoDrawDays);
    // This must stop the test on a mismatch, since the expected date below is read on the strength
    // of next alone.
    ASSERT_EQ(next.has_value(), c.Expected.has_value());
    if (next) {
        EXPECT_EQ(*next, *c.Expected) << next->Year << "-" << next->Month << "-" << next->Day;
    }
}

// Weekend and no-draw steps repeat until a day passes both: SeveralNoDrawDays lands on Monday the
// 28th, steps over Monday, Tuesday and Wednesday, and stops on Thursday the 31st. With 12345 no
// weekday can pass, so the search has to give up with an empty result instead of running on.
INSTANTIATE_TEST_SUITE_P(
    Cases, NextTestDates,
    testing::Values(TNextCase{"WeekdayKept", kToday, 14, "", TCivilDate{2026, 12, 30}},
                    TNextCase{"NoLastInrCountsFromToday", std::nullopt, 7, "", TCivilDate{2026, 12, 23}},
                    // Last INR 20 days ago + 14 lies before today: today + 14.
                    TNextCase{"PastDateCountsFromToday", TCivilDate{2026, 11, 26}, 14, "",
                              TCivilDate{2026, 12, 30}},
                    TNextCase{"SaturdayToMonday", kToday, 10, "", TCivilDate{2026, 12, 28}},
                    TNextCase{"SundayToMonday", kToday, 11, "", TCivilDate{2026, 12, 28}},
                    TNextCase{"NoDrawMondayToTuesday", kToday, 12, "1", TCivilDate{2026, 12, 29}},
                    TNextCase{"SaturdayPastNoDrawMonday", kToday, 10, "1", TCivilDate{2026, 12, 29}},
                    // A no-draw Friday steps to Saturday, and the weekend on to Monday.
                    TNextCase{"NoDrawFridayToMonday", kToday, 9, "5", TCivilDate{2026, 12, 28}},
                    TNextCase{"SeveralNoDrawDays", kToday, 12, "1235", TCivilDate{2026, 12, 31}},
                    TNextCase{"IntoTheNextYear", TCivilDate{2026, 12, 28}, 7, "", TCivilDate{2027, 1, 4}},
                    TNextCase{"LeapDay", TCivilDate{2028, 2, 15}, 14, "", TCivilDate{2028, 2, 29}},
                    TNextCase{"NoWeekdayLeft", kToday, 14, "12345", std::nullopt}),
    [](const testing::TestParamInfo<TNextCase>& info) { return std::string(info.param.Name); });

TEST(NextTestDate, WeekdaysAndDates) {
    EXPECT_EQ(WeekdayNumber({2026, 12, 21}), 1); // Monday
    EXPECT_EQ(WeekdayNumber({2026, 12, 20}), 7); // Sunday
    EXPECT_EQ(DaysToMondayFromWeekend({2026, 12, 19}), 2);
    EXPECT_EQ(DaysToMondayFromWeekend({2026, 12, 20}), 1);
    EXPECT_EQ(DaysToMondayFromWeekend({2026, 12, 18}), 0);
    EXPECT_FALSE(IsValidDate({2027, 2, 29}));
    EXPECT_FALSE(IsValidDate({2027, 13, 1}));
    EXPECT_FALSE(IsValidDate({}));
    EXPECT_TRUE(IsValidDate({2028, 2, 29}));
    // An invalid today leaves nothing to count from, so the result is empty.
    EXPECT_FALSE(NextTestDate(std::nullopt, TCivilDate{2027, 2, 30}, 7, ""));
    // An invalid last INR date counts from today, as an empty one does.
    EXPECT_EQ(NextTestDate(TCivilDate{2026, 2, 31}, kToday, 7, ""), (TCivilDate{2026, 12, 23}));
}

TEST(NextTestDate, CheckOfAChosenDay) {
    const TCivilDate saturday{2026, 12, 19}, monday{2026, 12, 21};
    EXPECT_EQ(CheckDrawDay(saturday, true, true, "1").Date, saturday);
    EXPECT_TRUE(CheckDrawDay(saturday, true, true, "1").Allowed);
    // With the first flag off, Saturday moves to Monday the 21st, and 1 closes Monday. The date
    // stays there with Allowed false; unlike NextTestDate, this check does not step on to Tuesday.
    const TDrawDayCheck moved = CheckDrawDay(saturday, false, true, "1");
    EXPECT_EQ(moved.Date, monday);
    EXPECT_FALSE(moved.Allowed);
    EXPECT_TRUE(CheckDrawDay(saturday, false, false, "1").Allowed); // restrictions not shown
}

} // namespace
