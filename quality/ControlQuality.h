#pragma once
// Time in therapeutic range (TTR) and the poor-control flags of a patient's anticoagulation.
//
// TTR after Rosendaal:
// - Readings are taken in date order; of several readings on one day the last one given counts.
// - Between two consecutive readings the INR is interpolated linearly, day by day: on day d of
//   an interval from reading a (day Da) to reading b (day Db) it is
//   INR(a) + (INR(b) - INR(a)) * (d - Da) / (Db - Da). An interval covers the days from Da up to
//   the day before Db; the day of the last reading ends the history and is not counted.
// - An interval longer than kMaxInterpolationGapDays days is not interpolated: its days are left
//   out (neither in range nor out of it).
// - Each day is judged against the goal in force on it. A goal takes effect on the day of the
//   visit that set it. Each reading carries the goal in force at it; a goal set at a visit
//   without an INR is given as a dated goal change, which holds from its day on: the days of an
//   interval before it are judged by the goal of the interval's first reading, the days from it
//   on by the new goal. A change is the goal in force at the end of its day, so on its day it
//   stands over that day's reading's goal; of several changes on one day the last given stands.
//   Days whose goal cannot be read ("Other") are left out.
// - A reading marked ">" or "<" (">8", "<1.0") counts as its bound (8, 1.0). A value of 999 is
//   the laboratory's "no result" and, like any text that is no number or below 0, no reading.
// - Results from outside laboratories count like the clinic's own: the caller passes them all.
// - Only days inside the period count. The last reading before the period still begins the
//   interval that runs into it, so the period's first days are interpolated too.
// - TTR = days in range / days counted; none when no day was counted. Bounds are in range.
//
// Poor control over the period (the readings dated inside it): TTR below kPoorTtrPercent, or
// two INRs at or below kLowInr, or two at or above kHighInr, or any at or above kVeryHighInr.
//
// The figure is shown as a whole percent rounded down (ShownPercent), so a TTR shown as 64 % is
// always flagged and one shown as 65 % never is.
//
// Nothing here changes a dose or a date: the results inform the clinician.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quality {

using TDay = std::chrono::sys_days;

inline constexpr int kMaxInterpolationGapDays = 56;
inline constexpr double kPoorTtrPercent = 65.0;
inline constexpr double kLowInr = 1.5;
inline constexpr double kHighInr = 5.0;
inline constexpr double kVeryHighInr = 8.0;
inline constexpr int kQualityPeriodMonths = 6;

struct TGoalRange {
    double Low = 0;
    double High = 0;
};

struct TInrReading {
    TDay Day{};
    double Inr = 0;
    std::optional<TGoalRange> Goal; // the goal in force at this reading; none when unreadable
};

// A goal in force from Day on (set at a visit, with or without an INR); none when unreadable.
struct TGoalChange {
    TDay Day{};
    std::optional<TGoalRange> Goal;
};

// The days from First to Last, both included.
struct TPeriod {
    TDay First{};
    TDay Last{};
    bool Contains(TDay day) const { return day >= First && day <= Last; }
};

// The last `months` calendar months up to and including `today` (a day missing from the
// earlier month, such as 31 August back to February, becomes that month's last day).
TPeriod LastMonths(TDay today, int months);

// An INR as written on the flowsheet ("2.4", ">8", "<1.0", " 3 "): its number, a ">" or "<"
// reading its bound; none for empty text, "999", text that is no number, or a value below 0.
std::optional<double> ParseInrBound(std::string_view text);

// A goal range "2.0-3.0" (blanks allowed); none for "Other" or anything unreadable.
std::optional<TGoalRange> ParseGoalRange(std::string_view text);

struct TTtrResult {
    int DaysCounted = 0;
    int DaysInRange = 0;
    std::optional<double> Percent() const;
};

TTtrResult RosendaalTtr(std::vector<TInrReading> readings, const TPeriod& period,
                        std::vector<TGoalChange> goalChanges = {});

enum class TPoorControlCriterion { LowTtr, TwoLowInrs, TwoHighInrs, VeryHighInr };

// The criteria met, in the order above. `inrs` are the values of the readings in the period.
std::vector<TPoorControlCriterion> PoorControlCriteria(std::optional<double> ttrPercent,
                                                       const std::vector<double>& inrs);

struct TControlAssessment {
    TTtrResult Ttr;
    std::vector<TPoorControlCriterion> Criteria;
    bool PoorControl() const { return !Criteria.empty(); }
};

TControlAssessment AssessControl(const std::vector<TInrReading>& readings, const TPeriod& period,
                                 const std::vector<TGoalChange>& goalChanges = {});

// "TTR below 65 %", "2 INRs of 1.5 or below", "2 INRs of 5 or above", "INR of 8 or above".
std::string CriterionText(TPoorControlCriterion criterion);
// The criteria's texts joined by ", ".
std::string CriteriaText(const std::vector<TPoorControlCriterion>& criteria);

// The whole percent shown for a TTR: rounded down, so it never crosses the flag's limit.
int ShownPercent(double percent);

} // namespace quality
