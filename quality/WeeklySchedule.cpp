#include "quality/WeeklySchedule.h"

#include <cmath>
#include <cstdint>

namespace quality {

namespace {

// Values are multiples of a cut of a tablet; a tolerance keeps a total such as 35 * 1.1 from
// reading as a hair above 38.5.
constexpr double kCutTolerance = 1e-9;

// Which days (Sunday 0 ... Saturday 6) take the larger dose when `larger` of seven do.
std::array<bool, kDaysInWeek> LargerDays(int larger) {
    // One to three days, none adjacent, counted from Monday.
    static const std::array<std::array<bool, kDaysInWeek>, 4> spread = {{
        {false, false, false, false, false, false, false},
        {false, true, false, false, false, false, false},
        {false, true, false, false, true, false, false},
        {false, true, false, true, false, true, false},
    }};
    if (larger <= 3)
        return spread[std::size_t(larger)];
    std::array<bool, kDaysInWeek> days = spread[std::size_t(kDaysInWeek - larger)];
    for (bool& day : days)
        day = !day;
    return days;
}

TWeeklySchedule BuildWithCut(double weeklyTotalMg, double strengthMg, double cutsPerTablet,
                             double dailyMaximumMg) {
    const double cutMg = strengthMg / cutsPerTablet;
    const std::int64_t perDayCap = std::int64_t(std::floor(dailyMaximumMg / cutMg + kCutTolerance));
    const std::int64_t weekCap = perDayCap * kDaysInWeek;
    const double exact = weeklyTotalMg / cutMg;
    std::int64_t cuts = std::int64_t(std::floor(exact + kCutTolerance));
    // The upper neighbour only when it is strictly nearer: a tie goes to the lower total.
    if ((cuts + 1 - exact) < (exact - double(cuts)) - kCutTolerance)
        ++cuts;
    TWeeklySchedule week;
    if (cuts > weekCap) {
        cuts = weekCap;
    }
    week.HeldByDailyMaximum = weeklyTotalMg > double(weekCap) * cutMg + kCutTolerance;

    const std::int64_t everyDay = cuts / kDaysInWeek;
    const int larger = int(cuts % kDaysInWeek);
    const std::array<bool, kDaysInWeek> largerDays = LargerDays(larger);
    for (int day = 0; day < kDaysInWeek; ++day) {
        const std::int64_t dayCuts = everyDay + (largerDays[std::size_t(day)] ? 1 : 0);
        week.Tablets[std::size_t(day)] = double(dayCuts) / cutsPerTablet;
        week.Milligrams[std::size_t(day)] = double(dayCuts) * cutMg;
        if (cutsPerTablet == 4 && dayCuts % 2 != 0)
            week.UsesQuarters = true;
    }
    week.TotalMg = double(cuts) * cutMg;
    week.DifferenceMg = week.TotalMg - weeklyTotalMg;
    return week;
}

} // namespace

std::optional<TWeeklySchedule> BuildWeeklySchedule(double weeklyTotalMg, double strengthMg,
                                                   TTabletCut allowedCut, double dailyMaximumMg) {
    if (!std::isfinite(strengthMg) || strengthMg <= 0 || !std::isfinite(weeklyTotalMg) || weeklyTotalMg < 0 ||
        !std::isfinite(dailyMaximumMg) || dailyMaximumMg < 0)
        return std::nullopt;
    const TWeeklySchedule halves =
        BuildWithCut(weeklyTotalMg, strengthMg, 1 / kReliableTabletFraction, dailyMaximumMg);
    if (allowedCut == TTabletCut::Halves)
        return halves;
    const TWeeklySchedule quarters = BuildWithCut(weeklyTotalMg, strengthMg, 4, dailyMaximumMg);
    if (std::abs(quarters.DifferenceMg) < std::abs(halves.DifferenceMg) - kCutTolerance)
        return quarters;
    return halves;
}

} // namespace quality
