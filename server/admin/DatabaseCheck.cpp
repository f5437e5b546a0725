/*
 * Opens a database read-only and gathers what SQLite's own checks and the recorded schema steps
 * say about it into one TCheckReport. CheckDatabase leaves early when the file cannot be opened or
 * recognised, or when a query it depends on fails; otherwise faults add up, so one run reports
 * them together. The schema decides the status only when no fault was found. Lines turns the
 * finished report into the operator's text without touching the database again.
 */
#include "server/admin/DatabaseCheck.h"

#include "server/store/Schema.h"

#include <sqlite3.h>

#include <algorithm>
#include <map>
#include <memory>

namespace {

constexpr int kMostIntegrityLines = 100;

// SQLite usually hands out a handle even when opening fails, and that one must be closed too, so
// the handle is owned before the result is looked at.
struct TCloseDatabase {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using TReadOnlyDatabase = std::unique_ptr<sqlite3, TCloseDatabase>;

struct TQueryResult {
    int Code = SQLITE_OK;
    std::string Error;
    std::vector<std::vector<std::string>> Rows;
};

// Runs fixed SQL text (no outside value in it) and collects every row as text.
TQueryResult Query(sqlite3* db, const char* sql) {
    TQueryResult result;
    sqlite3_stmt* stmt = nullptr;
    // A failed prepare leaves stmt null and skips the loop; finalizing a null statement does
    // nothing.
    result.Code = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    while (result.Code == SQLITE_OK || result.Code == SQLITE_ROW) {
        result.Code = sqlite3_step(stmt);
        if (result.Code != SQLITE_ROW)
            break;
        std::vector<std::string> row;
        for (int column = 0; column < sqlite3_column_count(stmt); ++column) {
            const auto* text = sqlite3_column_text(stmt, column);
            // An SQL NULL becomes an empty string, so a row always has as many entries as the
            // query has columns.
            row.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
        }
        result.Rows.push_back(std::move(row));
    }
    // SQLITE_DONE is the normal end and becomes SQLITE_OK, so callers compare with one value.
    // After an error the rows read before it stay in the result.
    if (result.Code == SQLITE_DONE)
        result.Code = SQLITE_OK;
    else
        result.Error = sqlite3_errmsg(db);
    sqlite3_finalize(stmt);
    return result;
}

// Extended codes keep the primary code in their low byte: SQLITE_CORRUPT_INDEX is 779, and 779 &
// 0xff is 11, SQLITE_CORRUPT.
bool IsCorruption(int code) {
    return (code & 0xff) == SQLITE_CORRUPT;
}

TCheckReport Refused(std::string problem) {
    TCheckReport report;
    report.Status = TCheckStatus::CannotOpen;
    report.Problems.push_back(std::move(problem));
    return report;
}

// Works on a copy of the report, so faults found earlier stay in front of the new one.
TCheckReport Damaged(TCheckReport report, const std::string& problem) {
    report.Status = TCheckStatus::Damaged;
    report.Problems.push_back(problem);
    return report;
}

// The expected version of a group is the length of its migration list, so a migration added there
// raises it without a change here. Found starts at 0: a group the database has no row for counts
// as having no step applied.
std::vector<TSchemaGroupVersion> ExpectedSchema() {
    return {{"core", 0, static_cast<int>(CoreMigrations().size())},
            {"reads", 0, static_cast<int>(ReadMigrations().size())},
            {"writes", 0, static_cast<int>(WriteMigrations().size())},
            {"signon", 0, static_cast<int>(SignOnMigrations().size())},
            {"audit", 0, static_cast<int>(AuditMigrations().size())}};
}

} // namespace

TCheckReport CheckDatabase(const std::string& databasePath) {
    sqlite3* handle = nullptr;
    // Without SQLITE_OPEN_CREATE a missing file is an error here, not a new empty database.
    const int opened = sqlite3_open_v2(databasePath.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr);
    TReadOnlyDatabase db(handle);
    if (opened != SQLITE_OK)
        return Refused("cannot open " + databasePath + ": " +
                       (handle ? sqlite3_errmsg(handle) : "no memory"));
    sqlite3_extended_result_codes(db.get(), 1);
    // Waits up to ten seconds for a lock another connection holds before a query fails as busy.
    sqlite3_busy_timeout(db.get(), 10000);

    TCheckReport report;
    // Opening does not yet read the file; this first query does, so a file that is no SQLite
    // database is found out here.
    const TQueryResult tables = Query(db.get(), "SELECT name FROM sqlite_schema WHERE type = 'table'");
    // Only corruption is called damage. Another error, such as a lock that was not released in
    // time, says nothing about the contents and gives CannotOpen.
    if (IsCorruption(tables.Code))
        return Damaged(report, "the database's table list cannot be read: " + tables.Error);
    if (tables.Code != SQLITE_OK)
        return Refused(databasePath + " cannot be read: " + tables.Error);
    // SQLite takes a zero-length file for a valid empty database; the missing table is what turns
    // it away.
    const bool versioned = std::any_of(tables.Rows.begin(), tables.Rows.end(),
                                       [](const auto& row) { return row.at(0) == "schema_version"; });
    if (!versioned)
        return Refused(databasePath + " is not a Tavrel database (it has no schema_version table)");

    // Both checks run inside one read of the database, so a server saving meanwhile cannot make
    // them disagree.
    sqlite3_exec(db.get(), "BEGIN", nullptr, nullptr, nullptr);
    const std::string integritySql = "PRAGMA integrity_check(" + std::to_string(kMostIntegrityLines) + ")";
    const TQueryResult integrity = Query(db.get(), integritySql.c_str());
    if (integrity.Code != SQLITE_OK)
        return Damaged(report, "the integrity check could not finish: " + integrity.Error);
    // A sound database gives exactly one row, "ok"; otherwise each row describes a fault.
    if (!(integrity.Rows.size() == 1 && integrity.Rows[0].at(0) == "ok")) {
        report.Status = TCheckStatus::Damaged;
        for (const auto& row : integrity.Rows)
            report.Problems.push_back(row.at(0));
    }
    const TQueryResult foreignKeys = Query(db.get(), "PRAGMA foreign_key_check");
    if (foreignKeys.Code != SQLITE_OK)
        return Damaged(report, "the foreign key check could not finish: " + foreignKeys.Error);
    std::map<std::string, int> orphans;
    // Column 0 is the table holding the reference and column 2 the table it points to. Counting by
    // pair turns 500 orphaned rows of one link into a single line.
    for (const auto& row : foreignKeys.Rows)
        ++orphans[row.at(0) + " -> " + row.at(2)];
    for (const auto& [link, count] : orphans) {
        report.Status = TCheckStatus::Damaged;
        report.Problems.push_back(std::to_string(count) + " row(s) of " + link + " refer to a missing row");
    }

    const TQueryResult versions = Query(db.get(), "SELECT grp, version FROM schema_version ORDER BY grp");
    sqlite3_exec(db.get(), "COMMIT", nullptr, nullptr, nullptr);
    if (versions.Code != SQLITE_OK)
        return Damaged(report, "the schema version cannot be read: " + versions.Error);
    report.Schema = ExpectedSchema();
    bool older = false, newer = false;
    for (const auto& row : versions.Rows) {
        auto known = std::find_if(report.Schema.begin(), report.Schema.end(),
                                  [&](const TSchemaGroupVersion& group) { return group.Group == row.at(0); });
        // A group this server does not know gets Expected 0, so a recorded version of 2 makes the
        // database newer (2 > 0). The push_back may invalidate known, hence the continue.
        if (known == report.Schema.end()) {
            report.Schema.push_back({row.at(0), std::atoi(row.at(1).c_str()), 0});
            continue;
        }
        known->Found = std::atoi(row.at(1).c_str());
    }
    for (const TSchemaGroupVersion& group : report.Schema) {
        older = older || group.Found < group.Expected;
        newer = newer || group.Found > group.Expected;
    }
    // The schema is filled in before this return, so a damaged database's report still shows its
    // versions.
    if (report.Status == TCheckStatus::Damaged)
        return report;
    // Newer wins over older: a database ahead in one group and behind in another must not pass as
    // one that a start brings up to date.
    report.Status = newer   ? TCheckStatus::SchemaNewer
                    : older ? TCheckStatus::SchemaOlder
                            : TCheckStatus::Sound;
    return report;
}

// An empty Schema means the check ended before the versions were compared, and the two schema
// lines are then left out. The verdict comes last.
std::vector<std::string> TCheckReport::Lines() const {
    std::vector<std::string> lines;
    for (const std::string& problem : Problems)
        lines.push_back("fault: " + problem);
    if (!Schema.empty()) {
        std::string found = "schema:", expected = "this server:";
        for (const TSchemaGroupVersion& group : Schema) {
            found += " " + group.Group + " " + std::to_string(group.Found);
            expected += " " + group.Group + " " + std::to_string(group.Expected);
        }
        lines.push_back(found);
        lines.push_back(expected);
    }
    switch (Status) {
    case TCheckStatus::Sound:
        lines.push_back("result: sound");
        break;
    case TCheckStatus::CannotOpen:
        lines.push_back("result: not checked");
        break;
    case TCheckStatus::Damaged:
        lines.push_back("result: damaged");
        break;
    case TCheckStatus::SchemaOlder:
        lines.push_back(
            "result: sound, schema older than this server (brought up to date at its next start)");
        break;
    case TCheckStatus::SchemaNewer:
        lines.push_back("result: sound, schema newer than this server (written by a later version)");
        break;
    }
    return lines;
}
