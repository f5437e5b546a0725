// The weekly schedule builder: named weeks that show each rule, then the invariants over every
// total from 7 to 105 mg at every strength the grid offers, halves only and with quarters.
#include "quality/WeeklySchedule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

using namespace quality;

namespace {

using TWeek = std::array<double, kDaysInWeek>; // Sunday first

struct TWeekCase {
    const char* Name;
    double TotalMg;
    double StrengthMg;
    TTabletCut Cut;
    double DailyMaximumMg;
    TWeek Tablets;
    double GivenMg;
    bool HeldByDailyMaximum;
};

class NamedWeeks : public testing::TestWithParam<TWeekCase> {};

TEST_P(NamedWeeks, BuildTheWeek) {
    const TWeekCase& c = GetParam();
    const std::optional<TWeeklySchedule> week =
        BuildWeeklySchedule(c.TotalMg, c.StrengthMg, c.Cut, c.DailyMaximumMg);
    ASSERT_TRUE(week);
    EXPECT_EQ(week->Tablets, c.Tablets);
    EXPECT_DOUBLE_EQ(week->TotalMg, c.GivenMg);
    EXPECT_DOUBLE_EQ(week->DifferenceMg, c.GivenMg - c.TotalMg);
    EXPECT_EQ(week->HeldByDailyMaximum, c.HeldByDailyMaximum);
    for (int day = 0; day < kDaysInWeek; ++day)
        EXPECT_DOUBLE_EQ(week->Milligrams[std::size_t(day)], c.Tablets[std::size_t(day)] * c.StrengthMg);
}

constexpr auto H = TTabletCut::Halves;
constexpr auto Q = TTabletCut::Quarters;
INSTANTIATE_TEST_SUITE_P(
    Cases, NamedWeeks,
    testing::Values(
        TWeekCase{"OneDose", 35, 5, H, 30, {1, 1, 1, 1, 1, 1, 1}, 35, false},
        // The larger days: Monday; Monday and Thursday; Monday, Wednesday and Friday.
        TWeekCase{"OneLargerDay", 37.5, 5, H, 30, {1, 1.5, 1, 1, 1, 1, 1}, 37.5, false},
        TWeekCase{"TwoLargerDays", 40, 5, H, 30, {1, 1.5, 1, 1, 1.5, 1, 1}, 40, false},
        TWeekCase{"ThreeLargerDays", 42.5, 5, H, 30, {1, 1.5, 1, 1.5, 1, 1.5, 1}, 42.5, false},
        // From four larger days on, the smaller ones are spread instead.
        TWeekCase{"FourLargerDays", 45, 5, H, 30, {1.5, 1, 1.5, 1, 1.5, 1, 1.5}, 45, false},
        TWeekCase{"FiveLargerDays", 47.5, 5, H, 30, {1.5, 1, 1.5, 1.5, 1, 1.5, 1.5}, 47.5, false},
        TWeekCase{"SixLargerDays", 50, 5, H, 30, {1.5, 1, 1.5, 1.5, 1.5, 1.5, 1.5}, 50, false},
        // Halves at 5 mg come in 2.5 mg: 38.75 lies midway, and the lower total is taken.
        TWeekCase{"TieGoesLower", 38.75, 5, H, 30, {1, 1.5, 1, 1, 1, 1, 1}, 37.5, false},
        TWeekCase{"QuartersWhenNearer", 38.75, 5, Q, 30, {1, 1.25, 1, 1.25, 1, 1.25, 1}, 38.75, false},
        TWeekCase{"HalvesWhenAsNear", 37.5, 5, Q, 30, {1, 1.5, 1, 1, 1, 1, 1}, 37.5, false},
        TWeekCase{"NearestRoundsUp", 39, 5, H, 30, {1, 1.5, 1, 1, 1.5, 1, 1}, 40, false},
        // 7 mg a week at 10 mg: a half tablet once a week is nearest; some days hold none.
        TWeekCase{"SmallTotalLargeTablet", 7, 10, H, 30, {0, 0.5, 0, 0, 0, 0, 0}, 5, false},
        TWeekCase{"Nothing", 0, 5, H, 30, {0, 0, 0, 0, 0, 0, 0}, 0, false},
        // The daily maximum holds the week at 30 mg a day.
        TWeekCase{"AtTheDailyMaximum", 210, 7.5, H, 30, {4, 4, 4, 4, 4, 4, 4}, 210, false},
        TWeekCase{"AboveTheDailyMaximum", 250, 10, H, 30, {3, 3, 3, 3, 3, 3, 3}, 210, true},
        // A lower maximum: at 7.5 mg halves, 18.75 mg (two and a half tablets) a day at most.
        TWeekCase{"LowerMaximum", 140, 7.5, H, 20, {2.5, 2.5, 2.5, 2.5, 2.5, 2.5, 2.5}, 131.25, true}),
    [](const testing::TestParamInfo<TWeekCase>& info) { return std::string(info.param.Name); });

TEST(WeeklySchedule, NothingForAStrengthOrTotalThatIsNoDose) {
    EXPECT_FALSE(BuildWeeklySchedule(35, 0, H));
    EXPECT_FALSE(BuildWeeklySchedule(35, -5, H));
    EXPECT_FALSE(BuildWeeklySchedule(35, std::nan(""), H));
    EXPECT_FALSE(BuildWeeklySchedule(-1, 5, H));
    EXPECT_FALSE(BuildWeeklySchedule(std::nan(""), 5, H));
    EXPECT_FALSE(BuildWeeklySchedule(INFINITY, 5, H));
}

bool Adjacent(const std::vector<int>& days) {
    for (std::size_t a = 0; a < days.size(); ++a)
        for (std::size_t b = a + 1; b < days.size(); ++b) {
            const int gap = std::abs(days[a] - days[b]);
            if (gap == 1 || gap == kDaysInWeek - 1) // Saturday meets the next Sunday
                return true;
        }
    return false;
}

// Every total from 7 to 105 mg in quarter-milligram steps, at each strength of the grid's list,
// with halves only and with quarters: the rules hold on every week built.
TEST(WeeklySchedule, InvariantsOverEveryTotalAndStrength) {
    const std::vector<double> strengths = {1, 2, 2.5, 3, 4, 5, 6, 7.5, 10};
    int weeks = 0;
    for (const double strength : strengths)
        for (const TTabletCut cut : {H, Q})
            for (int quarterMg = 7 * 4; quarterMg <= 105 * 4; ++quarterMg) {
                const double total = quarterMg / 4.0;
                SCOPED_TRACE(testing::Message() << total << " mg at " << strength << " mg, "
                                                << (cut == H ? "halves" : "quarters"));
                const std::optional<TWeeklySchedule> week = BuildWeeklySchedule(total, strength, cut);
                ASSERT_TRUE(week);
                ++weeks;
                const double cutsPerTablet = cut == H ? 2 : 4;
                double sum = 0;
                std::set<double> doses;
                bool quarters = false;
                for (int day = 0; day < kDaysInWeek; ++day) {
                    const double tablets = week->Tablets[std::size_t(day)];
                    const double mg = week->Milligrams[std::size_t(day)];
                    EXPECT_LE(mg, kDailyMaximumDoseMg);
                    EXPECT_GE(tablets, 0);
                    EXPECT_EQ(tablets * cutsPerTablet, std::round(tablets * cutsPerTablet)) << "day " << day;
                    quarters = quarters || tablets * 2 != std::round(tablets * 2);
                    EXPECT_DOUBLE_EQ(mg, tablets * strength);
                    doses.insert(tablets);
                    sum += mg;
                }
                EXPECT_EQ(week->UsesQuarters, quarters);
                EXPECT_DOUBLE_EQ(week->TotalMg, sum);
                EXPECT_NEAR(week->DifferenceMg, sum - total, 1e-9);
                // Two day doses at most, one cut apart (a half, or a quarter in a week with quarters).
                ASSERT_LE(doses.size(), 2u);
                if (doses.size() == 2) {
                    EXPECT_DOUBLE_EQ(*doses.rbegin() - *doses.begin(), quarters ? 0.25 : 0.5);
                }
                // The nearest total of any week the cut allows (every total here fits 30 mg a day).
                const double cutMg = strength / cutsPerTablet;
                const double nearest = std::min(std::abs(std::floor(total / cutMg) * cutMg - total),
                                                std::abs(std::ceil(total / cutMg) * cutMg - total));
                EXPECT_NEAR(std::abs(week->DifferenceMg), nearest, 1e-9);
                EXPECT_FALSE(week->HeldByDailyMaximum);
                // Quarters only when halves come less near.
                if (quarters) {
                    const double halfMg = strength / 2;
                    const double nearestHalves =
                        std::min(std::abs(std::floor(total / halfMg) * halfMg - total),
                                 std::abs(std::ceil(total / halfMg) * halfMg - total));
                    EXPECT_LT(std::abs(week->DifferenceMg), nearestHalves);
                }
                // The larger days (up to three) or the smaller days (from four larger on) apart.
                if (doses.size() == 2) {
                    std::vector<int> larger, smaller;
                    for (int day = 0; day < kDaysInWeek; ++day)
                        (week->Tablets[std::size_t(day)] == *doses.rbegin() ? larger : smaller)
                            .push_back(day);
                    EXPECT_FALSE(Adjacent(larger.size() <= 3 ? larger : smaller));
                }
                // Built the same way every time.
                const std::optional<TWeeklySchedule> again = BuildWeeklySchedule(total, strength, cut);
                EXPECT_EQ(again->Tablets, week->Tablets);
            }
    EXPECT_EQ(weeks, 9 * 2 * (98 * 4 + 1));
}

// Above what 30 mg a day gives, every day holds the maximum in whole cuts, and the week says so.
TEST(WeeklySchedule, NeverAboveTheDailyMaximum) {
    for (const double strength : {1.0, 2.0, 2.5, 3.0, 4.0, 5.0, 6.0, 7.5, 10.0})
        for (const TTabletCut cut : {H, Q})
            for (const double maximum : {30.0, 20.0, 12.5}) {
                const std::optional<TWeeklySchedule> week = BuildWeeklySchedule(400, strength, cut, maximum);
                ASSERT_TRUE(week);
                EXPECT_TRUE(week->HeldByDailyMaximum);
                const double cutMg = strength / (cut == H ? 2 : 4);
                const double mostADay = std::floor(maximum / cutMg + 1e-9) * cutMg;
                for (const double mg : week->Milligrams) {
                    EXPECT_LE(mg, maximum) << strength << " mg";
                    // Halves may reach less far than quarters, never past the maximum.
                    EXPECT_DOUBLE_EQ(
                        mg, cut == H ? mostADay
                                     : std::max(mostADay, std::floor(maximum / (strength / 2) + 1e-9) *
                                                              (strength / 2)));
                }
            }
}

} // namespace
