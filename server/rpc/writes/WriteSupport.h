#pragma once
// Shared pieces of the write procedures: the numbered list arguments the client sends and checks
// that refuse a malformed call before anything is changed. (The record lock a write needs is
// declared where the write is registered and checked before its handler runs.)
#include "server/rpc/Dates.h"
#include "server/rpc/Patients.h"
#include "server/rpc/Pieces.h"
#include "server/rpc/Procedure.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class TDatabase;

namespace writes {

// Refuses the call: the client receives an error reply with this text and nothing is stored
// (the framework rolls the transaction back).
[[noreturn]] void Refuse(std::string text);

std::optional<std::int64_t> ReadWholeNumber(std::string_view text);

// A list argument whose subscripts are "0", "1", "2", ... in this order with none missing.
class TNumberedList {
public:
    // Refuses the call when argument `index` is not a list or its subscripts are not numbered so.
    TNumberedList(const TRpcArgs& args, std::size_t index, std::string_view what);

    std::size_t Size() const { return FValues.size(); }
    // The value of item i; refuses the call when the list stops before it.
    const std::string& At(std::size_t i) const;

private:
    std::string FWhat;
    std::vector<std::string> FValues;
};

// The value split into exactly `count` pieces; refuses the call naming `what` otherwise.
std::vector<std::string> RequirePieces(std::string_view value, std::size_t count, std::string_view what,
                                       char delimiter = '^');

// A whole number within [low, high]; refuses the call naming `what` otherwise.
std::int64_t RequireWholeNumber(std::string_view text, std::string_view what, std::int64_t low,
                                std::int64_t high);

// A date (optionally with a time of day) in any form the client writes; refuses otherwise.
TDateTime RequireDate(std::string_view text, std::string_view what);
// Empty text gives no date; anything else must be a date.
std::optional<TDateTime> OptionalDate(std::string_view text, std::string_view what);
// A date text as it is kept: the ISO form when it reads as a date, else the text as typed
// (start and orientation dates may be "pending", "refused" or "unknown").
std::string StoredDateText(std::string_view text);

// The patient identifier of a call: a whole number naming a known patient.
std::int64_t RequirePatientId(TRpcContext& ctx, std::string_view text, std::string_view what = "patient");
// The write changes the patient's record top, so the patient must be enrolled.
void RequireEnrolled(TRpcContext& ctx, std::int64_t patient);

// A user identifier the client sends for the signed-on user must be that user.
void RequireCaller(TRpcContext& ctx, std::string_view text, std::string_view what);
bool UserExists(TDatabase& db, std::int64_t user);
bool UserHoldsKey(TDatabase& db, std::int64_t user, std::string_view key);
std::string UserName(TDatabase& db, std::int64_t user);

// The clinic whose number (the part of its identifier before ";") is given; empty when none.
// Several parameter sets may share a number: the patient's own clinic wins when it has it.
std::string ClinicIdFromNumber(TDatabase& db, std::string_view number, std::int64_t patient = 0);

// The current moment as stored ("YYYY-MM-DD HH:MM") and today's date.
std::string NowText(const TRpcContext& ctx);
std::chrono::year_month_day Today(const TRpcContext& ctx);

// Removes one free text of the record top (ReplaceRecordTextLines stores one).
void RemoveRecordText(TDatabase& db, std::int64_t patient, std::string_view kind);

} // namespace writes
