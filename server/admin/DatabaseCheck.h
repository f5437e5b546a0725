#pragma once
// Whether a database is sound: SQLite's integrity and foreign key checks, and whether its schema
// version is the one this server writes. The database is opened read-only; the check never changes
// it, so it may run while the server serves.
#include <string>
#include <vector>

// The exit status of `tavrel-server --check` (2 stays the usage error of every command).
enum class TCheckStatus {
    Sound = 0,       // integrity ok, schema as this server's
    CannotOpen = 1,  // missing, unreadable, not an SQLite database or not a Tavrel database
    Damaged = 3,     // the integrity or foreign key check found faults
    SchemaOlder = 4, // sound, but older than this server (brought up to date at its next start)
    SchemaNewer = 5, // sound, but written by a later server: this one must not serve it
};

struct TSchemaGroupVersion {
    std::string Group;
    int Found = 0;    // applied steps recorded in the database
    int Expected = 0; // steps this server knows
};

struct TCheckReport {
    TCheckStatus Status = TCheckStatus::CannotOpen;
    std::vector<std::string> Problems; // what the checks found, one fault per line
    std::vector<TSchemaGroupVersion> Schema;

    // The lines `--check` prints: problems, the schema versions and the verdict.
    std::vector<std::string> Lines() const;
};

TCheckReport CheckDatabase(const std::string& databasePath);
