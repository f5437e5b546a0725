/*
 * Reads an HL7 time stamp from left to right: a run of digits for the date and time, then an
 * optional fraction, then an optional offset from UTC. The length of the digit run decides which
 * parts are present, and whatever is left over must fit the next part or the text is refused.
 * ParseHl7Time returns either a Time or a Fault, and does not convert the time to UTC.
 */
#include "hl7/Hl7Time.h"

#include "hl7/Hl7Error.h"

namespace {

// Reads count digits starting at at, and fails when the text is too short or holds something else.
// After a failure value may hold a partial number.
bool Digits(std::string_view text, std::size_t at, std::size_t count, int& value) {
    if (at + count > text.size())
        return false;
    value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

// The month must be 1 to 12, as it indexes the table. February has 29 days in 2024 and 2000, but
// 28 in 1900.
int DaysInMonth(int year, int month) {
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

} // namespace

THl7TimeRead ParseHl7Time(std::string_view text) {
    THl7TimeRead read;
    const std::string bad = "not a date and time (YYYYMMDD[HHMM[SS]]): " + Quoted(text);
    if (text.empty()) {
        read.Fault = "empty";
        return read;
    }
    std::size_t digits = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9')
        ++digits;
    THl7Time time;
    time.Text = std::string(text);
    if (digits < 8) {
        read.Fault = "a full date is needed (YYYYMMDD), not " + Quoted(text);
        return read;
    }
    // Parts come in pairs of digits after the date, so a run of 9, 11 or 13 has half a part, and
    // one above 14 has too many.
    if (digits != 8 && digits != 10 && digits != 12 && digits != 14) {
        read.Fault = bad;
        return read;
    }
    // The results need no check here: the run counted above already covers these positions.
    Digits(text, 0, 4, time.Year);
    Digits(text, 4, 2, time.Month);
    Digits(text, 6, 2, time.Day);
    // The month is tested first, so DaysInMonth is not called with one outside its table.
    if (time.Month < 1 || time.Month > 12 || time.Day < 1 || time.Day > DaysInMonth(time.Year, time.Month)) {
        read.Fault = "no such date: " + Quoted(text);
        return read;
    }
    if (digits >= 10) {
        time.HasTime = true;
        Digits(text, 8, 2, time.Hour);
        if (digits >= 12)
            Digits(text, 10, 2, time.Minute);
        if (digits >= 14)
            Digits(text, 12, 2, time.Second);
        if (time.Hour > 23 || time.Minute > 59 || time.Second > 59) {
            read.Fault = "no such time of day: " + Quoted(text);
            return read;
        }
    }
    std::size_t pos = digits;
    if (pos < text.size() && text[pos] == '.') {
        // A fraction belongs to seconds, so all 14 digits must come before it. It is checked for
        // one to four digits and survives only in Text.
        if (digits != 14) {
            read.Fault = bad;
            return read;
        }
        std::size_t fraction = 0;
        while (pos + 1 + fraction < text.size() && text[pos + 1 + fraction] >= '0' &&
               text[pos + 1 + fraction] <= '9')
            ++fraction;
        if (fraction < 1 || fraction > 4) {
            read.Fault = bad;
            return read;
        }
        pos += 1 + fraction;
    }
    if (pos < text.size()) {
        int hours = 0;
        int minutes = 0;
        // The sign and four digits must be the last five characters. An offset may also follow a
        // date without a time.
        if ((text[pos] != '+' && text[pos] != '-') || text.size() != pos + 5 ||
            !Digits(text, pos + 1, 2, hours) || !Digits(text, pos + 3, 2, minutes) || hours > 14 ||
            minutes > 59) {
            read.Fault = bad;
            return read;
        }
        // +0530 gives 5 * 60 + 30 = 330, and -0500 gives -300.
        time.Offset = (text[pos] == '-' ? -1 : 1) * (hours * 60 + minutes);
    }
    read.Time = std::move(time);
    return read;
}
