/*
 * Converts dates, with or without a time of day, between the server's calendar form and the texts
 * and numbers exchanged with clients, and does day arithmetic on them. A time is held as minutes
 * since midnight, so seconds are lost on the way in. The parsers return an empty optional for text
 * they can't read and share the same helpers for digits, calendar checks and times.
 * ParseClientDate is the widest of them: it tries the ISO form, then the server's number, then the
 * slashed form.
 */
#include "server/rpc/Dates.h"

#include "server/rpc/Pieces.h"

#include <charconv>
#include <cstdio>
#include <ctime>

using namespace std::chrono;

namespace {

// The whole text must be one number: "12x", a leading blank or an overflow fails. A minus sign is
// accepted, so callers check the range themselves.
bool ReadInt(std::string_view text, int& value) {
    if (text.empty())
        return false;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end;
}

// ok() knows month lengths and leap years: 2024-02-29 passes, 2023-02-29 gives nothing.
std::optional<year_month_day> MakeDate(int y, int m, int d) {
    year_month_day date{year(y), month(static_cast<unsigned>(m)), day(static_cast<unsigned>(d))};
    if (!date.ok())
        return std::nullopt;
    return date;
}

std::string Two(int v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d", v);
    return buf;
}

// "H:MM", "HH:MM[:SS]", optionally followed by " AM" / " PM" (any case, blank optional).
std::optional<int> ParseTimeOfDay(std::string_view text) {
    text = TrimBlanks(text);
    int meridiem = 0; // 1 AM, 2 PM
    if (text.size() >= 2) {
        std::string tail{text.substr(text.size() - 2)};
        for (char& c : tail)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (tail == "AM" || tail == "PM") {
            meridiem = tail == "AM" ? 1 : 2;
            text = TrimBlanks(text.substr(0, text.size() - 2));
        }
    }
    // A colon is required, so "9 AM" is refused while "9:00 AM" is read.
    const auto colon = text.find(':');
    if (colon == std::string_view::npos)
        return std::nullopt;
    int h = 0, m = 0;
    std::string_view minutes = text.substr(colon + 1);
    const auto second = minutes.find(':');
    // Seconds are cut off here, so "9:05:30" gives 9 * 60 + 5 = 545.
    if (second != std::string_view::npos)
        minutes = minutes.substr(0, second);
    if (!ReadInt(text.substr(0, colon), h) || !ReadInt(minutes, m) || m < 0 || m > 59)
        return std::nullopt;
    if (meridiem != 0) {
        if (h < 1 || h > 12)
            return std::nullopt;
        // Twelve counts as zero before the PM half is added: 12 AM becomes 0, 12 PM becomes 12 and
        // 1 PM becomes 13.
        h = h % 12 + (meridiem == 2 ? 12 : 0);
    }
    if (h < 0 || h > 23)
        return std::nullopt;
    return h * 60 + m;
}

} // namespace

year_month_day LocalDate(TTimePoint at) {
    return LocalDateTime(at).Date;
}

TDateTime LocalDateTime(TTimePoint at) {
    const std::time_t t = system_clock::to_time_t(at);
    std::tm tm{};
    // Uses the time zone of the server process; localtime_r fills the caller's own tm, so threads
    // don't share a result.
    localtime_r(&t, &tm);
    TDateTime dt;
    dt.Date = year_month_day{year(tm.tm_year + 1900), month(static_cast<unsigned>(tm.tm_mon + 1)),
                             day(static_cast<unsigned>(tm.tm_mday))};
    dt.Minutes = tm.tm_hour * 60 + tm.tm_min;
    return dt;
}

// Goes through a day count, so months and leap years carry over: 2024-02-28 plus 2 days is
// 2024-03-01.
year_month_day AddDays(year_month_day d, int days) {
    return year_month_day{sys_days(d) + std::chrono::days(days)};
}

// Negative when `to` is the earlier date.
int DaysBetween(year_month_day from, year_month_day to) {
    return static_cast<int>((sys_days(to) - sys_days(from)).count());
}

std::string IsoDate(year_month_day d) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", static_cast<int>(d.year()),
                  static_cast<unsigned>(d.month()), static_cast<unsigned>(d.day()));
    return buf;
}

std::string IsoText(const TDateTime& dt) {
    std::string text = IsoDate(dt.Date);
    if (dt.HasTime())
        text += " " + Two(dt.Minutes / 60) + ":" + Two(dt.Minutes % 60);
    return text;
}

std::optional<TDateTime> ParseIso(std::string_view text) {
    // The length is tested first, which keeps the two index reads within the text.
    if (text.size() < 10 || text[4] != '-' || text[7] != '-')
        return std::nullopt;
    int y = 0, m = 0, d = 0;
    if (!ReadInt(text.substr(0, 4), y) || !ReadInt(text.substr(5, 2), m) || !ReadInt(text.substr(8, 2), d))
        return std::nullopt;
    auto date = MakeDate(y, m, d);
    if (!date)
        return std::nullopt;
    TDateTime dt;
    dt.Date = *date;
    if (text.size() > 10) {
        if (text[10] != ' ' && text[10] != 'T')
            return std::nullopt;
        auto minutes = ParseTimeOfDay(text.substr(11));
        if (!minutes)
            return std::nullopt;
        dt.Minutes = *minutes;
    }
    return dt;
}

// Writes the year less 1700, then month and day, then the time as a decimal fraction: 2024-03-05
// 14:30 becomes 3240305.143. Midnight is written as the date alone, so it can't be told from a
// date without a time.
std::string ServerDateNumber(const TDateTime& dt) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%03d%02u%02u", static_cast<int>(dt.Date.year()) - 1700,
                  static_cast<unsigned>(dt.Date.month()), static_cast<unsigned>(dt.Date.day()));
    std::string text = buf;
    if (dt.HasTime() && dt.Minutes > 0) {
        std::string time = Two(dt.Minutes / 60) + Two(dt.Minutes % 60);
        // Trailing zeros carry no value in a fraction: 10:00 becomes ".1". Minutes above zero
        // guarantee that a digit remains.
        while (!time.empty() && time.back() == '0')
            time.pop_back();
        text += "." + time;
    }
    return text;
}

std::optional<TDateTime> ParseServerDateNumber(std::string_view text) {
    const auto dot = text.find('.');
    std::string_view date = text.substr(0, dot);
    if (date.size() != 7)
        return std::nullopt;
    int value = 0;
    if (!ReadInt(date, value))
        return std::nullopt;
    // For 3240305 this takes 324 + 1700 = 2024, then 3, then 5.
    auto ymd = MakeDate(value / 10000 + 1700, value / 100 % 100, value % 100);
    if (!ymd)
        return std::nullopt;
    TDateTime dt;
    dt.Date = *ymd;
    if (dot != std::string_view::npos) {
        std::string time{text.substr(dot + 1)};
        if (time.empty() || time.size() > 6 || time.find_first_not_of("0123456789") != std::string::npos)
            return std::nullopt;
        // Puts back the zeros a fraction drops: "143" becomes "143000", which is 14:30. Without
        // the padding, "1" would be read as hour 1 instead of 10.
        time.resize(6, '0');
        const int h = std::stoi(time.substr(0, 2));
        const int m = std::stoi(time.substr(2, 2));
        if (h > 24 || m > 59)
            return std::nullopt;
        // Hour 24 becomes 23:59, which keeps the moment on its own date instead of moving it to
        // the next day.
        dt.Minutes = h == 24 ? 24 * 60 - 1 : h * 60 + m;
    }
    return dt;
}

std::string ShortDate(year_month_day d) {
    const int year = static_cast<int>(d.year());
    const unsigned month = static_cast<unsigned>(d.month()), day = static_cast<unsigned>(d.day());
    // Written digit by digit: a long flowsheet writes tens of thousands of dates.
    if (year >= 1000 && year <= 9999 && month <= 99 && day <= 99) {
        // The array has no terminating null, so its size is passed to the string.
        const char text[] = {char('0' + month / 10),  char('0' + month % 10),      '/',
                             char('0' + day / 10),    char('0' + day % 10),        '/',
                             char('0' + year / 1000), char('0' + year / 100 % 10), char('0' + year / 10 % 10),
                             char('0' + year % 10)};
        return std::string(text, sizeof text);
    }
    return Two(static_cast<int>(month)) + "/" + Two(static_cast<int>(day)) + "/" + std::to_string(year);
}

std::string ShortDateTime(const TDateTime& dt) {
    std::string text = ShortDate(dt.Date);
    if (dt.HasTime())
        text += "@" + Two(dt.Minutes / 60) + ":" + Two(dt.Minutes % 60);
    return text;
}

std::optional<TDateTime> ParseClientDate(std::string_view text) {
    text = TrimBlanks(text);
    if (text.empty())
        return std::nullopt;
    if (auto iso = ParseIso(text))
        return iso;
    // Without a slash the text can't be a short date, so the server's number is the last form left
    // to try.
    if (text.find('/') == std::string_view::npos)
        return ParseServerDateNumber(text);

    std::string_view datePart = text;
    std::string_view timePart;
    // Splits at the first separator only, so "3/5/2024 2:30 PM" leaves "2:30 PM" whole for the
    // time parser. A separator with nothing after it counts as no time.
    const auto split = text.find_first_of("@ ");
    if (split != std::string_view::npos) {
        datePart = text.substr(0, split);
        timePart = text.substr(split + 1);
    }
    const auto s1 = datePart.find('/');
    // With no slash in the date part, s1 + 1 wraps to 0 and this search fails as well, so the one
    // test of s2 covers both cases.
    const auto s2 = datePart.find('/', s1 + 1);
    if (s2 == std::string_view::npos)
        return std::nullopt;
    int m = 0, d = 0, y = 0;
    std::string_view yearText = datePart.substr(s2 + 1);
    if (!ReadInt(datePart.substr(0, s1), m) || !ReadInt(datePart.substr(s1 + 1, s2 - s1 - 1), d) ||
        !ReadInt(yearText, y))
        return std::nullopt;
    if (yearText.size() == 2)
        y += y < 70 ? 2000 : 1900; // two-digit years as the workstation's short date writes them
    else if (yearText.size() != 4)
        return std::nullopt;
    auto date = MakeDate(y, m, d);
    if (!date)
        return std::nullopt;
    TDateTime dt;
    dt.Date = *date;
    if (!timePart.empty()) {
        auto minutes = ParseTimeOfDay(timePart);
        if (!minutes)
            return std::nullopt;
        dt.Minutes = *minutes;
    }
    return dt;
}

// Counts days from 1899-12-30 with the time as a fraction of a day: 1900-01-01 at 18:00 gives 2 +
// 1080 / 1440 = 2.75.
double ChartDayNumber(const TDateTime& dt) {
    static const sys_days epoch = sys_days(year(1899) / December / 30);
    const double days = static_cast<double>((sys_days(dt.Date) - epoch).count());
    return days + (dt.HasTime() ? dt.Minutes / 1440.0 : 0.0);
}
