/*
 * Turns INR readings and goal changes into a share of days within goal and a list of poor-control
 * criteria. AssessControl joins the two halves: RosendaalTtr counts the days, then its percentage
 * and the readings' own values go to PoorControlCriteria. The parsing functions supply numbers and
 * goal ranges from text, with an empty optional for what they cannot read, and the text functions
 * word the outcome. Nothing is stored between calls.
 */
#include "quality/ControlQuality.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace quality {

namespace {

using namespace std::chrono;

// Interpolated values are compared with a small tolerance, so that a day interpolated exactly
// onto a bound (2.0 between 1.5 and 2.5) is not lost to rounding.
constexpr double kTolerance = 1e-9;

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// The whole trimmed text must be used up, so "2.4x" gives none. The finite check is needed because
// from_chars also accepts "inf" and "nan".
std::optional<double> ReadNumber(std::string_view text) {
    text = Trim(text);
    if (text.empty())
        return std::nullopt;
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

bool InRange(double inr, const TGoalRange& goal) {
    return inr >= goal.Low - kTolerance && inr <= goal.High + kTolerance;
}

} // namespace

TPeriod LastMonths(TDay today, int months) {
    const year_month_day end{today};
    year_month_day start = end - std::chrono::months(months);
    // Subtracting months leaves the day number alone: 31 May 2025 less 3 months is 31 February,
    // which is no date. Converted as it stands it would run on into March; here it becomes 28
    // February.
    if (!start.ok())
        start = year_month_day_last(start.year(), month_day_last(start.month()));
    return {sys_days(start), today};
}

std::optional<double> ParseInrBound(std::string_view text) {
    text = Trim(text);
    if (!text.empty() && (text.front() == '>' || text.front() == '<'))
        text.remove_prefix(1);
    // ReadNumber trims again, so "> 8" reads as 8. The test for 999 comes after the sign is gone
    // and so refuses ">999" as well.
    const auto value = ReadNumber(text);
    if (!value || *value < 0 || *value == 999)
        return std::nullopt;
    return value;
}

std::optional<TGoalRange> ParseGoalRange(std::string_view text) {
    text = Trim(text);
    // The search starts at the second character so that a leading minus is not taken for the
    // separator: "-2-3" splits into -2 and 3 and is then refused for its negative low bound.
    const auto dash = text.find('-', 1);
    if (dash == std::string_view::npos)
        return std::nullopt;
    const auto low = ReadNumber(text.substr(0, dash));
    const auto high = ReadNumber(text.substr(dash + 1));
    if (!low || !high || *low < 0 || *high < *low)
        return std::nullopt;
    return TGoalRange{*low, *high};
}

std::optional<double> TTtrResult::Percent() const {
    if (DaysCounted == 0)
        return std::nullopt;
    // The double factor comes first, which avoids integer division: 13 of 20 days gives 1300.0 /
    // 20 = 65, and that is not below the limit in PoorControlCriteria.
    return 100.0 * DaysInRange / DaysCounted;
}

TTtrResult RosendaalTtr(std::vector<TInrReading> readings, const TPeriod& period,
                        std::vector<TGoalChange> goalChanges) {
    // The sort must be stable: readings of one day keep the order they were given in, and the loop
    // below relies on that to let the last one win.
    std::stable_sort(readings.begin(), readings.end(),
                     [](const TInrReading& a, const TInrReading& b) { return a.Day < b.Day; });
    // Of several readings on one day the last one given stands.
    std::vector<TInrReading> daily;
    for (const TInrReading& r : readings) {
        if (!daily.empty() && daily.back().Day == r.Day)
            daily.back() = r;
        else
            daily.push_back(r);
    }
    // In date order, the last given on a day last: walking forward, it is the one that stands.
    std::stable_sort(goalChanges.begin(), goalChanges.end(),
                     [](const TGoalChange& a, const TGoalChange& b) { return a.Day < b.Day; });
    TTtrResult result;
    // Written as i + 1 < size because size() - 1 would wrap around for an empty list. Fewer than
    // two days with readings count nothing.
    for (std::size_t i = 0; i + 1 < daily.size(); ++i) {
        const TInrReading& a = daily[i];
        const TInrReading& b = daily[i + 1];
        // At least 1, since daily holds one reading per day; the division by gap below depends on
        // it.
        const int gap = (b.Day - a.Day).count();
        if (gap > kMaxInterpolationGapDays)
            continue;
        // The changes from the interval's first day on, walked alongside its days.
        auto change = std::lower_bound(goalChanges.begin(), goalChanges.end(), a.Day,
                                       [](const TGoalChange& c, TDay day) { return c.Day < day; });
        std::optional<TGoalRange> goal = a.Goal;
        const TDay from = std::max(a.Day, period.First);
        // The interval stops the day before b, whose day belongs to the next interval. When the
        // interval lies wholly outside the period, from is later than to and the loop does not
        // run.
        const TDay to = std::min(b.Day - days(1), period.Last);
        for (TDay day = from; day <= to; day += days(1)) {
            // Catches up on all changes up to this day, including those dated before the period's
            // first day. A change without a readable goal clears the goal, and days are skipped
            // until a later change or interval brings one.
            for (; change != goalChanges.end() && change->Day <= day; ++change)
                goal = change->Goal;
            if (!goal)
                continue;
            const int offset = (day - a.Day).count();
            // From 2.0 to 3.0 over a gap of 10 days, the day at offset 4 gets 2.0 + 1.0 * 4 / 10 =
            // 2.4.
            const double inr = a.Inr + (b.Inr - a.Inr) * offset / gap;
            ++result.DaysCounted;
            if (InRange(inr, *goal))
                ++result.DaysInRange;
        }
    }
    return result;
}

std::vector<TPoorControlCriterion> PoorControlCriteria(std::optional<double> ttrPercent,
                                                       const std::vector<double>& inrs) {
    const auto count = [&](auto predicate) { return std::count_if(inrs.begin(), inrs.end(), predicate); };
    std::vector<TPoorControlCriterion> met;
    // A missing percentage does not meet this criterion. The tests are independent, so the values
    // 5.2 and 8.5 meet both TwoHighInrs and VeryHighInr.
    if (ttrPercent && *ttrPercent < kPoorTtrPercent)
        met.push_back(TPoorControlCriterion::LowTtr);
    if (count([](double v) { return v <= kLowInr; }) >= 2)
        met.push_back(TPoorControlCriterion::TwoLowInrs);
    if (count([](double v) { return v >= kHighInr; }) >= 2)
        met.push_back(TPoorControlCriterion::TwoHighInrs);
    if (count([](double v) { return v >= kVeryHighInr; }) >= 1)
        met.push_back(TPoorControlCriterion::VeryHighInr);
    return met;
}

TControlAssessment AssessControl(const std::vector<TInrReading>& readings, const TPeriod& period,
                                 const std::vector<TGoalChange>& goalChanges) {
    TControlAssessment assessment;
    assessment.Ttr = RosendaalTtr(readings, period, goalChanges);
    std::vector<double> inrs;
    // These are the readings as passed in, not reduced to one a day: two values of 5 or above on
    // the same day already make two high INRs.
    for (const TInrReading& r : readings)
        if (period.Contains(r.Day))
            inrs.push_back(r.Inr);
    assessment.Criteria = PoorControlCriteria(assessment.Ttr.Percent(), inrs);
    return assessment;
}

// The limits are spelled out in these texts, so a change to the constants in the header needs the
// same change here.
std::string CriterionText(TPoorControlCriterion criterion) {
    switch (criterion) {
    case TPoorControlCriterion::LowTtr:
        return "TTR below 65 %";
    case TPoorControlCriterion::TwoLowInrs:
        return "2 INRs of 1.5 or below";
    case TPoorControlCriterion::TwoHighInrs:
        return "2 INRs of 5 or above";
    case TPoorControlCriterion::VeryHighInr:
        return "INR of 8 or above";
    }
    return {};
}

std::string CriteriaText(const std::vector<TPoorControlCriterion>& criteria) {
    std::string text;
    for (TPoorControlCriterion c : criteria)
        text += (text.empty() ? "" : ", ") + CriterionText(c);
    return text;
}

int ShownPercent(double percent) {
    // Days in range * 100 / days counted is exact whenever it is a whole number, so rounding
    // down never loses a whole percent.
    return static_cast<int>(std::floor(percent));
}

} // namespace quality
