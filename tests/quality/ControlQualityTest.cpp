#include "quality/ControlQuality.h"

#include <gtest/gtest.h>

using namespace quality;
using namespace std::chrono;
using C = TPoorControlCriterion;

namespace {

constexpr TDay kDay0 = sys_days(2026y / March / 1);
constexpr TGoalRange kGoal23{2.0, 3.0};

TDay Day(int n) {
    return kDay0 + days(n);
}

TInrReading At(int day, double inr, std::optional<TGoalRange> goal = kGoal23) {
    return {Day(day), inr, goal};
}

// A period wide enough to hold every reading of a case.
const TPeriod kWide{Day(-400), Day(400)};

struct TTtrCase {
    const char* Name;
    std::vector<TInrReading> Readings;
    TPeriod Period;
    int DaysCounted;
    int DaysInRange;
};

class RosendaalTtrTable : public testing::TestWithParam<TTtrCase> {};

TEST_P(RosendaalTtrTable, CountsInterpolatedDays) {
    const TTtrCase& c = GetParam();
    const TTtrResult r = RosendaalTtr(c.Readings, c.Period);
    EXPECT_EQ(r.DaysCounted, c.DaysCounted);
    EXPECT_EQ(r.DaysInRange, c.DaysInRange);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RosendaalTtrTable,
    testing::Values(
        // Every reading in range: each interval's days, the last reading's day not counted.
        TTtrCase{"AlwaysInRange", {At(0, 2.5), At(14, 2.2), At(28, 2.9), At(42, 2.5)}, kWide, 42, 42},
        // 1.5 to 3.5 over 10 days: 1.5 1.7 1.9 | 2.1 2.3 2.5 2.7 2.9 | 3.1 3.3 -> 5 of 10.
        TTtrCase{"Straddling", {At(0, 1.5), At(10, 3.5)}, kWide, 10, 5},
        // 1.0 to 3.0 over 4 days: 1.0 1.5 2.0 2.5 -> the day exactly on the bound is in range.
        TTtrCase{"BoundIncluded", {At(0, 1.0), At(4, 3.0)}, kWide, 4, 2},
        // Out of range at both ends, falling through the range: 3.4 to 1.4 over 10 days:
        // 3.4 3.2 3.0 2.8 2.6 2.4 2.2 2.0 1.8 1.6 -> days 2..7 in range.
        TTtrCase{"Falling", {At(0, 3.4), At(10, 1.4)}, kWide, 10, 6},
        // 14 days in range, a 60-day gap left out, then 1.0 to 2.5 over 14 days
        // (1.0 + 1.5 k / 14 reaches 2.0 at k = 9.33: k = 10..13 in range).
        TTtrCase{"SixtyDayGapLeftOut", {At(0, 2.5), At(14, 2.5), At(74, 1.0), At(88, 2.5)}, kWide, 28, 18},
        // A gap of exactly 56 days is still interpolated.
        TTtrCase{"FiftySixDayGapKept", {At(0, 2.5), At(56, 2.5)}, kWide, 56, 56},
        TTtrCase{"FiftySevenDayGapLeftOut", {At(0, 2.5), At(57, 2.5)}, kWide, 0, 0},
        // The goal set at the day-14 visit (2.5-3.5) holds from that day: 2.8 to 3.2 over the
        // first 14 days is judged by 2.0-3.0 (k = 0..7 in range), then 3.2 by 2.5-3.5.
        TTtrCase{"GoalChangeMidway",
                 {At(0, 2.8), At(14, 3.2, TGoalRange{2.5, 3.5}), At(28, 3.2, TGoalRange{2.5, 3.5})},
                 kWide,
                 28,
                 22},
        // Days under an unreadable goal ("Other") are left out.
        TTtrCase{
            "UnreadableGoalLeftOut", {At(0, 2.5, std::nullopt), At(14, 2.5), At(28, 2.5)}, kWide, 14, 14},
        // Only the period's days count; the reading before it begins the interval into it.
        TTtrCase{"ClippedToPeriod", {At(0, 2.5), At(20, 3.5), At(40, 3.5)}, TPeriod{Day(10), Day(30)}, 21, 1},
        // Readings given out of order are put in date order; of two on one day the last stands.
        TTtrCase{"SortedAndSameDay", {At(10, 2.5), At(0, 4.0), At(0, 2.5)}, kWide, 10, 10},
        TTtrCase{"OneReadingNoDays", {At(0, 2.5)}, kWide, 0, 0}),
    [](const testing::TestParamInfo<TTtrCase>& info) { return std::string(info.param.Name); });

constexpr TGoalRange kGoal2535{2.5, 3.5};

struct TGoalChangeCase {
    const char* Name;
    std::vector<TInrReading> Readings;
    std::vector<TGoalChange> GoalChanges;
    int DaysCounted;
    int DaysInRange;
};

class GoalChangeTable : public testing::TestWithParam<TGoalChangeCase> {};

TEST_P(GoalChangeTable, GoalSetWithoutAnInrHoldsFromItsDay) {
    const TGoalChangeCase& c = GetParam();
    const TTtrResult r = RosendaalTtr(c.Readings, kWide, c.GoalChanges);
    EXPECT_EQ(r.DaysCounted, c.DaysCounted);
    EXPECT_EQ(r.DaysInRange, c.DaysInRange);
    // The assessment passes the changes on alike.
    EXPECT_EQ(AssessControl(c.Readings, kWide, c.GoalChanges).Ttr.DaysInRange, c.DaysInRange);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GoalChangeTable,
    testing::Values(
        // 2.0 to 4.0 over 20 days (2.0 + 0.1 k); 2.5-3.5 set at a visit without an INR on day 10.
        // Days 0..9 (2.0 .. 2.9) by 2.0-3.0: all 10 in; days 10..19 (3.0 .. 3.9) by 2.5-3.5:
        // 3.0 .. 3.5 in, 6. Were the old goal kept to day 20, days 0..10 would be in (11).
        TGoalChangeCase{"ChangedWithoutAnInrMidway",
                        {At(0, 2.0), At(20, 4.0, kGoal2535)},
                        {{Day(10), kGoal2535}},
                        20,
                        16},
        // The same change repeated with the next reading changes nothing: then 4.0 to 3.0 over
        // 10 days (4.0 - 0.1 k) by 2.5-3.5: 3.5 .. 3.1 in, 5 more.
        TGoalChangeCase{"ChangeRepeatedAtTheNextReading",
                        {At(0, 2.0), At(20, 4.0, kGoal2535), At(30, 3.0, kGoal2535)},
                        {{Day(10), kGoal2535}, {Day(20), kGoal2535}},
                        30,
                        16 + 5},
        // "Other" set on day 10: from that day on nothing is counted.
        TGoalChangeCase{"ChangedToOtherMidway",
                        {At(0, 2.5), At(20, 2.5, std::nullopt)},
                        {{Day(10), std::nullopt}},
                        10,
                        10},
        // On a reading's day the change stands over the goal carried by that reading, and of two
        // changes on one day the last given stands: 3.2 throughout, judged by 2.5-3.5.
        TGoalChangeCase{"SameDayChangeStands",
                        {At(0, 3.2), At(10, 3.2)},
                        {{Day(0), TGoalRange{1.5, 2.0}}, {Day(0), kGoal2535}},
                        10,
                        10}),
    [](const testing::TestParamInfo<TGoalChangeCase>& info) { return std::string(info.param.Name); });

TEST(RosendaalTtr, PercentOfCountedDaysOrNone) {
    EXPECT_FALSE(RosendaalTtr({At(0, 2.5)}, kWide).Percent());
    const auto percent = RosendaalTtr({At(0, 2.5), At(14, 2.5), At(74, 1.0), At(88, 2.5)}, kWide).Percent();
    ASSERT_TRUE(percent);
    EXPECT_NEAR(*percent, 100.0 * 18 / 28, 1e-9);
    EXPECT_EQ(ShownPercent(*percent), 64);
    EXPECT_EQ(ShownPercent(65.0), 65);
    EXPECT_EQ(ShownPercent(100.0), 100);
}

struct TFlagCase {
    const char* Name;
    std::optional<double> Ttr;
    std::vector<double> Inrs;
    std::vector<C> Expected;
};

class PoorControlTable : public testing::TestWithParam<TFlagCase> {};

TEST_P(PoorControlTable, MeetsCriteriaAtTheirBounds) {
    const TFlagCase& c = GetParam();
    EXPECT_EQ(PoorControlCriteria(c.Ttr, c.Inrs), c.Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PoorControlTable,
    testing::Values(
        TFlagCase{"TtrJustBelow", 64.9, {2.5}, {C::LowTtr}}, TFlagCase{"TtrAtLimit", 65.0, {2.5}, {}},
        TFlagCase{"NoTtrNoFlag", std::nullopt, {2.5}, {}},
        TFlagCase{"TwoAtLowBound", 80.0, {1.5, 2.5, 1.5}, {C::TwoLowInrs}},
        TFlagCase{"LowBoundAndJustAbove", 80.0, {1.5, 1.51}, {}}, TFlagCase{"OneLowOnly", 80.0, {1.2}, {}},
        TFlagCase{"TwoAtHighBound", 80.0, {5.0, 5.0}, {C::TwoHighInrs}},
        TFlagCase{"HighBoundAndJustBelow", 80.0, {5.0, 4.99}, {}},
        TFlagCase{"OneAtEight", 80.0, {8.0}, {C::VeryHighInr}}, TFlagCase{"JustBelowEight", 80.0, {7.99}, {}},
        TFlagCase{"EightCountsAsHighToo", 80.0, {8.0, 5.2}, {C::TwoHighInrs, C::VeryHighInr}},
        TFlagCase{"AllFour",
                  10.0,
                  {1.0, 1.5, 5.0, 9.0},
                  {C::LowTtr, C::TwoLowInrs, C::TwoHighInrs, C::VeryHighInr}}),
    [](const testing::TestParamInfo<TFlagCase>& info) { return std::string(info.param.Name); });

TEST(ParseInrBound, QualifiedReadingsCountAsTheirBound) {
    EXPECT_EQ(ParseInrBound(">8"), 8.0);
    EXPECT_EQ(ParseInrBound(" <1.0 "), 1.0);
    EXPECT_EQ(ParseInrBound("2.4"), 2.4);
    EXPECT_FALSE(ParseInrBound(""));
    EXPECT_FALSE(ParseInrBound("999"));
    EXPECT_FALSE(ParseInrBound("-1"));
    EXPECT_FALSE(ParseInrBound("clotted"));
    EXPECT_FALSE(ParseInrBound(">"));
}

TEST(AssessControl, QualifiedReadingsRaiseTheFlagsAsTheirBound) {
    // ">8" is 8: any INR of 8 or above. Two "<1.5" are two at or below 1.5. "<1.5" to ">4"
    // over 10 days interpolates from 1.5 to 4.0: 1.5 1.75 | 2.0 .. 3.0 (2.0 + 0.25 k) | 3.25 ..
    const TPeriod period{Day(0), Day(60)};
    std::vector<TInrReading> readings = {At(0, *ParseInrBound("<1.5")), At(10, *ParseInrBound(">4")),
                                         At(20, *ParseInrBound("<1.5")), At(30, *ParseInrBound(">8"))};
    const TControlAssessment a = AssessControl(readings, period);
    EXPECT_EQ(a.Ttr.DaysCounted, 30);
    // 1.5 -> 4.0: days 2..6 (2.0 .. 3.0); 4.0 -> 1.5: days 4..8 (3.0 .. 2.0); 1.5 -> 8.0 over 10
    // days (0.65 a day): 2.15 2.8 at days 1, 2.
    EXPECT_EQ(a.Ttr.DaysInRange, 5 + 5 + 2);
    EXPECT_EQ(a.Criteria, (std::vector<C>{C::LowTtr, C::TwoLowInrs, C::VeryHighInr}));
    EXPECT_TRUE(a.PoorControl());
    EXPECT_EQ(CriteriaText(a.Criteria), "TTR below 65 %, 2 INRs of 1.5 or below, INR of 8 or above");
}

TEST(AssessControl, OnlyReadingsInsideThePeriodRaiseFlags) {
    // Two INRs of 9 before the period; inside it the patient is in range throughout.
    const std::vector<TInrReading> readings = {At(0, 9.0), At(5, 9.0), At(40, 2.5), At(54, 2.5), At(68, 2.5)};
    const TControlAssessment a = AssessControl(readings, TPeriod{Day(40), Day(70)});
    EXPECT_FALSE(a.PoorControl());
    EXPECT_EQ(a.Ttr.DaysCounted, 28);
    EXPECT_EQ(a.Ttr.Percent(), 100.0);
}

TEST(ParseGoalRange, ReadsRangesAndRefusesOthers) {
    const auto g = ParseGoalRange(" 2.5 - 3.5 ");
    ASSERT_TRUE(g);
    EXPECT_EQ(g->Low, 2.5);
    EXPECT_EQ(g->High, 3.5);
    EXPECT_FALSE(ParseGoalRange("Other"));
    EXPECT_FALSE(ParseGoalRange("3.0-2.0"));
    EXPECT_FALSE(ParseGoalRange(""));
}

TEST(LastMonths, SixCalendarMonthsBackClampedToTheMonth) {
    const TPeriod p = LastMonths(sys_days(2026y / August / 31), 6);
    EXPECT_EQ(p.First, sys_days(2026y / February / 28));
    EXPECT_EQ(p.Last, sys_days(2026y / August / 31));
    EXPECT_EQ(LastMonths(sys_days(2026y / December / 21), 6).First, sys_days(2026y / June / 21));
}

} // namespace
