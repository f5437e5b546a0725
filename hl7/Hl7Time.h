#pragma once
// HL7 time stamps (the TS type): YYYY[MM[DD[HH[MM[SS[.S[S[S[S]]]]]]]]][+/-ZZZZ].
#include <optional>
#include <string>
#include <string_view>

struct THl7Time {
    int Year = 0;
    int Month = 0;
    int Day = 0;
    int Hour = 0;
    int Minute = 0;
    int Second = 0;
    bool HasTime = false;      // the hour at least was given
    std::optional<int> Offset; // minutes east of UTC, when the sender gave its offset
    std::string Text;          // as the sender wrote it
};

struct THl7TimeRead {
    std::optional<THl7Time> Time;
    std::string Fault;
};

// A time stamp that gives at least the full date; an empty text and a year or month alone are
// refused with the reason, as are dates that do not exist.
THl7TimeRead ParseHl7Time(std::string_view text);
