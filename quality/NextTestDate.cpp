/*
 * Turns a last INR date and an interval into a draw date by converting year, month and day to a
 * serial day count, where adding, comparing and finding weekdays are plain arithmetic.
 * NextTestDate searches forward for an allowed day, while CheckDrawDay judges one chosen date
 * without searching. Both share the weekend shift and the no-draw lookup. Nothing is kept between
 * calls.
 */
#include "quality/NextTestDate.h"

#include <chrono>

namespace quality {

namespace {

using namespace std::chrono;

year_month_day Civil(const TCivilDate& date) {
    return year_month_day{year{date.Year}, month{unsigned(date.Month)}, day{unsigned(date.Day)}};
}

TCivilDate FromDays(sys_days days) {
    const year_month_day civil{days};
    return {int(civil.year()), int(unsigned(civil.month())), int(unsigned(civil.day()))};
}

} // namespace

bool IsValidDate(const TCivilDate& date) {
    // The range tests come first because chrono's month and day hold small unsigned values; ok()
    // then rejects dates such as 30 February.
    return date.Month >= 1 && date.Month <= 12 && date.Day >= 1 && date.Day <= 31 && Civil(date).ok();
}

TCivilDate AddDays(const TCivilDate& date, int count) {
    return FromDays(sys_days(Civil(date)) + days(count));
}

bool IsBefore(const TCivilDate& a, const TCivilDate& b) {
    return sys_days(Civil(a)) < sys_days(Civil(b));
}

int WeekdayNumber(const TCivilDate& date) {
    return int(weekday(sys_days(Civil(date))).iso_encoding());
}

TCivilDate PlusDaysDrawDate(const std::optional<TCivilDate>& lastInrDate, const TCivilDate& today,
                            int count) {
    // An invalid last date counts as absent, so only today must be valid here.
    const TCivilDate base = lastInrDate && IsValidDate(*lastInrDate) ? *lastInrDate : today;
    const TCivilDate date = AddDays(base, count);
    // With a last INR on 1 March, today 20 March and count 7, 8 March has passed, so the result is
    // 27 March. A date equal to today stands.
    return IsBefore(date, today) ? AddDays(today, count) : date;
}

int DaysToMondayFromWeekend(const TCivilDate& date) {
    switch (WeekdayNumber(date)) {
    case 6:
        return 2;
    case 7:
        return 1;
    default:
        return 0;
    }
}

bool IsNoDrawDay(const TCivilDate& date, std::string_view noDrawDays) {
    return IsValidDate(date) && noDrawDays.find(char('0' + WeekdayNumber(date))) != std::string_view::npos;
}

TDrawDayCheck CheckDrawDay(const TCivilDate& date, bool keepWeekend, bool restrictionsShown,
                           std::string_view noDrawDays) {
    TDrawDayCheck check{date, true};
    if (!keepWeekend)
        check.Date = AddDays(date, DaysToMondayFromWeekend(date));
    // Tests the moved date: a Saturday shifted to Monday is refused when "1" is listed.
    if (restrictionsShown && IsNoDrawDay(check.Date, noDrawDays))
        check.Allowed = false;
    return check;
}

std::optional<TCivilDate> NextTestDate(const std::optional<TCivilDate>& lastInrDate, const TCivilDate& today,
                                       int intervalDays, std::string_view noDrawDays) {
    if (!IsValidDate(today))
        return std::nullopt;
    TCivilDate date = PlusDaysDrawDate(lastInrDate, today, intervalDays);
    // A week holds every weekday once: past it, no day can be drawn.
    for (int step = 0; step < 7; ++step) {
        // Repeated on each pass because stepping past a refused Friday lands on Saturday. With
        // "15", Friday leads to Monday, also refused, then Tuesday is returned.
        date = AddDays(date, DaysToMondayFromWeekend(date));
        if (!IsNoDrawDay(date, noDrawDays))
            return date;
        date = AddDays(date, 1);
    }
    return std::nullopt;
}

} // namespace quality
