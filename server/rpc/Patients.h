#pragma once
// Helpers shared by the patient procedures.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TRpcContext;
class TDatabase;

// The patient named by an argument; refuses (ERpcRefused) a non-number or an unknown patient.
std::int64_t RequirePatient(TRpcContext& ctx, std::string_view argument);
// The patient identifier a write sends (blanks around it allowed): a whole number naming a known
// patient; refuses (ERpcRefused) naming `what` otherwise.
std::int64_t RequirePatientIdentifier(TRpcContext& ctx, std::string_view text, std::string_view what);
bool IsEnrolled(TDatabase& db, std::int64_t patient);

// One free text of the record top ('special', 'risks', 'people', 'reminder', 'bridging').
std::vector<std::string> RecordTextLines(TDatabase& db, std::int64_t patient, std::string_view kind);
void ReplaceRecordTextLines(TDatabase& db, std::int64_t patient, std::string_view kind,
                            const std::vector<std::string>& lines);

// A stored ISO date (or date-time) as a short date text for the client; other texts unchanged.
std::string DisplayDate(std::string_view stored);
// As DisplayDate, with the time of day as "h:mm AM" after a blank when the value has one.
std::string DisplayDateTime(std::string_view stored);
