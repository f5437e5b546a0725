#pragma once
// A weekly warfarin total as seven day doses in tablets of one strength, Sunday first, the way
// the dosing grid holds them.
//
// How the week is built:
// - A day holds whole tablets and halves; quarters only when the clinic allows them and only
//   when they bring the week closer to the total asked for than halves can.
// - The week's total is the one nearest the total asked for that the tablets can give without
//   a day above the daily maximum; of two equally near, the lower.
// - The week uses at most two day doses, one cut apart (a half tablet, or a quarter): n cuts a
//   week are n / 7 cuts every day and one cut more on n % 7 days, so the days differ as little
//   as they can.
// - The days with the larger dose are spread through the week: with one to three of them no
//   two are adjacent (Monday; Monday and Thursday; Monday, Wednesday and Friday), and with four
//   to six the smaller days are spread the same way.

#include <array>
#include <optional>

namespace quality {

// The most milligrams a day may hold; the grid warns above it.
inline constexpr double kDailyMaximumDoseMg = 30.0;
// The only tablet fraction the grid takes without a warning.
inline constexpr double kReliableTabletFraction = 0.5;

inline constexpr int kDaysInWeek = 7; // Sunday first

enum class TTabletCut { Halves, Quarters };

struct TWeeklySchedule {
    std::array<double, kDaysInWeek> Tablets{};
    std::array<double, kDaysInWeek> Milligrams{};
    double TotalMg = 0;
    double DifferenceMg = 0;         // TotalMg minus the total asked for
    bool UsesQuarters = false;       // some day holds a quarter tablet
    bool HeldByDailyMaximum = false; // the total asked for needs more than the maximum on a day
};

// Nothing for a strength that is not a number above 0, or a total that is not a number of 0
// or more.
std::optional<TWeeklySchedule> BuildWeeklySchedule(double weeklyTotalMg, double strengthMg,
                                                   TTabletCut allowedCut,
                                                   double dailyMaximumMg = kDailyMaximumDoseMg);

} // namespace quality
