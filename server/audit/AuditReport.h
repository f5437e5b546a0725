#pragma once
// Reading the audit, for the administrator: every row of the access audit (reads of patients'
// data, sign-on events) and of the writes' audit, oldest first, filtered by patient, user and
// dates; and the retention command, the only way rows are ever deleted.
//
//     TAuditFilter filter;
//     filter.Patient = 100;
//     PrintAudit(db, filter, std::cout);
#include <chrono>
#include <cstdint>
#include <ostream>
#include <string>

class TDatabase;

struct TAuditFilter {
    std::int64_t Patient = 0; // 0: every patient and none
    std::string User;         // the user's name as kept ("PROVIDER,PAULA"), any case; empty: everyone
    std::string From, To;     // YYYY-MM-DD, both days included (UTC); empty: no bound
    bool Csv = false;         // comma-separated with a heading line, else one aligned text line per row

    bool operator==(const TAuditFilter&) const = default;
};

// Why a date given for --from or --to is not one, or empty.
std::string AuditDateProblem(const std::string& date);

// Prints the rows that match; returns how many.
std::size_t PrintAudit(TDatabase& db, const TAuditFilter& filter, std::ostream& out);

// Deletes the rows older than `keepDays` days before `now` from both audit tables, in one
// transaction; returns how many. 0 days keeps everything.
std::size_t ApplyAuditRetention(TDatabase& db, int keepDays, std::chrono::system_clock::time_point now);
