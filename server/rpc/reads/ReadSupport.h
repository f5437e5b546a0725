#pragma once
// Small pieces shared by the read procedures: argument checks, INR values and goal ranges,
// text that must travel as one line or one piece.
#include "server/rpc/Dates.h"
#include "server/rpc/Patients.h"
#include "server/rpc/Pieces.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class TRpcArgs;
class TRpcContext;

namespace reads {

// The patient named by argument i; refuses the call when it is missing, not a number, or unknown.
std::int64_t PatientArgument(TRpcContext& ctx, const TRpcArgs& args, std::size_t i);

// A day count typed by the user (1 to 999); refuses anything else with a clear text.
int DayCountArgument(const TRpcArgs& args, std::size_t i);

// The clinic number (the part of a clinic identifier before ";"); refuses a missing or unknown clinic.
std::int64_t ClinicArgument(TRpcContext& ctx, const TRpcArgs& args, std::size_t i);

// An INR result as written on the flowsheet: "2.4", ">8", "<1.0". 999 is the laboratory's
// "no result" value and reads as no number.
struct TInrValue {
    double Value = 0;
    char Qualifier = 0; // '>' / '<' / 0
};
std::optional<TInrValue> ParseInr(std::string_view text);

// An INR goal range "2.0-3.0" (blanks allowed); nullopt for "Other" or anything unreadable.
struct TGoalRange {
    double Low = 0;
    double High = 0;
};
std::optional<TGoalRange> ParseGoal(std::string_view text);

// Whether a result lies in the goal, bounds included. A qualified result (">4") is judged by the
// number only when that number cannot be beyond the bound it points at: ">4" with a goal of
// 2.0-3.0 is above the goal, "<1" below it.
bool InGoal(const TInrValue& inr, const TGoalRange& goal);

// Text made safe to travel as one reply line: carriage returns and line feeds become blanks.
std::string OneLine(std::string_view text);
// Text made safe to travel as one "^"-piece: as OneLine, and "^" becomes a blank.
std::string OnePiece(std::string_view text);

// The calendar day of a stored ISO date or date-time; nullopt for other texts.
std::optional<std::chrono::year_month_day> IsoDay(std::string_view iso);

// The last four digits of a social security number (empty when there are fewer).
std::string LastFour(std::string_view ssn);

// Upper case of single-byte text.
std::string UpperCase(std::string_view text);
std::string Trimmed(std::string_view text);

} // namespace reads
