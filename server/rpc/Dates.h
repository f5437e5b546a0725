#pragma once
// Date texts of the server's replies and arguments.
//
// - Server date number: seven digits YYYMMDD with YYY = year - 1700, optionally
//   "." and HHMM[SS] of the time of day: 3251221.1430 is 21 Dec 2025, 14:30.
// - Short date: MM/DD/YYYY, the form of every date text in the record top and the header.
// - Stored dates: ISO texts "YYYY-MM-DD" and "YYYY-MM-DD HH:MM" in the database.
// - Chart day number: days since 30 Dec 1899, fraction = time of day.
// All dates are local (the clinic's) calendar dates.
#include "server/rpc/Clock.h"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

struct TDateTime {
    std::chrono::year_month_day Date{};
    int Minutes = -1; // minutes after midnight, -1 when the value carries no time of day

    bool HasTime() const { return Minutes >= 0; }
};

// Today's local date and the local date-time of a moment.
std::chrono::year_month_day LocalDate(TTimePoint at);
TDateTime LocalDateTime(TTimePoint at);

std::chrono::year_month_day AddDays(std::chrono::year_month_day d, int days);
int DaysBetween(std::chrono::year_month_day from, std::chrono::year_month_day to);

// "YYYY-MM-DD" / "YYYY-MM-DD HH:MM"
std::string IsoText(const TDateTime& dt);
std::string IsoDate(std::chrono::year_month_day d);
std::optional<TDateTime> ParseIso(std::string_view text);

// "3251221" / "3251221.143"  (trailing zeros of the time are dropped, as the server writes them)
std::string ServerDateNumber(const TDateTime& dt);
std::optional<TDateTime> ParseServerDateNumber(std::string_view text);

// "12/21/2025"; ShortDateTime adds "@HH:MM" (24-hour) when a time is present.
std::string ShortDate(std::chrono::year_month_day d);
std::string ShortDateTime(const TDateTime& dt);
// Accepts M/D/YY, M/D/YYYY, optionally followed by "@" or " " and H:MM[ AM|PM]; also ISO and
// server date numbers, so every form the server itself writes reads back.
std::optional<TDateTime> ParseClientDate(std::string_view text);

// Days since 30 Dec 1899, fraction = time of day (a date without time counts as midnight).
double ChartDayNumber(const TDateTime& dt);
