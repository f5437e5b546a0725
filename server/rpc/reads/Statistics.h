#pragma once
// The two statistics of a patient's record, computed from plain values so that the rules can be
// checked without a database.
#include <chrono>
#include <string>
#include <vector>

namespace reads {

// Results and visits older than this are not counted (the statistics describe the last year).
inline constexpr int kStatisticsWindowDays = 365;

struct TGoalVisit {
    std::chrono::year_month_day Day{};
    std::string Inr;  // as written on the flowsheet (">8", "2.4", empty)
    std::string Goal; // the goal recorded with the visit; empty when none was recorded
    bool Complex = false;
};

struct TStatistic {
    int Percent = 0;
    int Counted = 0;
};

// Percent of INR values in goal. Each value is judged against the goal in force at its visit:
// the goal recorded with it, or, when none was recorded, the last one recorded before it, or,
// before any, `currentGoal`. A value whose goal cannot be read ("Other") is not counted; with
// `stableOnly` the visits at which the patient was complex are left out. Only visits from
// `kStatisticsWindowDays` before `today` up to `today` count. `visits` are oldest first.
TStatistic PercentInGoal(const std::vector<TGoalVisit>& visits, const std::string& currentGoal,
                         bool stableOnly, std::chrono::year_month_day today);

struct TScheduledVisit {
    std::chrono::year_month_day Day{};
    std::string Status; // scheduled, kept, missed, cancelled
};

struct TDrawDay {
    std::chrono::year_month_day Day{};
    bool Drawn = false; // an INR was obtained (not a missed-appointment entry)
};

// Percent of scheduled visits kept. A visit marked kept or missed counts as marked; a visit
// still marked scheduled counts as kept when an INR was drawn from 3 days before to 7 days after
// it, else as missed once its day has passed. Cancelled and future visits, and visits older than
// `kStatisticsWindowDays`, are not counted.
TStatistic ShowRate(const std::vector<TScheduledVisit>& visits, const std::vector<TDrawDay>& draws,
                    std::chrono::year_month_day today);

} // namespace reads
