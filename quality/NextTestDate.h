#pragma once
// The next INR test date of a suggestion, moved off the days the clinic does not draw, by the
// same rules the visit's next-draw date follows:
// - the interval counts from the last INR's date (today when there is none), and a date that
//   falls before today counts from today instead;
// - a Saturday or a Sunday moves on to the Monday (what the weekend question does on "No");
// - a weekday among the patient's no-draw days (digits "1" Monday to "5" Friday) is refused
//   there; a suggested date steps on, a day at a time, to the first day that is neither a
//   weekend nor a no-draw day, so taking the suggestion never lands on a refused day.
// Dates are plain year, month and day numbers.

#include <optional>
#include <string_view>

namespace quality {

struct TCivilDate {
    int Year = 0;
    int Month = 0; // 1 to 12
    int Day = 0;   // 1 to 31
    friend bool operator==(const TCivilDate&, const TCivilDate&) = default;
};

bool IsValidDate(const TCivilDate& date);
TCivilDate AddDays(const TCivilDate& date, int days);
bool IsBefore(const TCivilDate& a, const TCivilDate& b);
// Monday 1 ... Sunday 7.
int WeekdayNumber(const TCivilDate& date);

// last INR date (or today) + days; a date before today becomes today + days.
TCivilDate PlusDaysDrawDate(const std::optional<TCivilDate>& lastInrDate, const TCivilDate& today, int days);

// Days to the Monday for a Saturday (2) or a Sunday (1); 0 on a weekday.
int DaysToMondayFromWeekend(const TCivilDate& date);

// Whether the date's weekday number is among the no-draw digits.
bool IsNoDrawDay(const TCivilDate& date, std::string_view noDrawDays);

// The check of a chosen draw date: moved to Monday when a weekend date is not kept, then
// refused when restrictions are shown and it is a no-draw day.
struct TDrawDayCheck {
    TCivilDate Date;
    bool Allowed = true;
};
TDrawDayCheck CheckDrawDay(const TCivilDate& date, bool keepWeekend, bool restrictionsShown,
                           std::string_view noDrawDays);

// The suggested next test: last INR date (or today) + interval, off weekends and no-draw days.
// None when every weekday is a no-draw day (or for an invalid date).
std::optional<TCivilDate> NextTestDate(const std::optional<TCivilDate>& lastInrDate, const TCivilDate& today,
                                       int intervalDays, std::string_view noDrawDays);

} // namespace quality
