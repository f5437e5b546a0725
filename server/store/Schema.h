#pragma once
// The versioned schema. Each group of the server keeps its own ordered list of migration steps;
// a step is fixed SQL that is never edited once committed. To change the schema, append a new
// step at the end of your group's list. Applied steps are recorded per group in
// schema_version(grp, version), so the groups never collide over step numbers.
//   core   — server/store/Schema.cpp
//   reads  — ReadMigrations(), server/rpc/reads/
//   writes — WriteMigrations(), server/rpc/writes/
//   signon — SignOnMigrations(), server/signon/
//   audit  — AuditMigrations(), server/audit/
#include <stdexcept>
#include <string>
#include <vector>

class TDatabase;

struct TMigration {
    std::string Sql; // one or more statements
};

std::vector<TMigration> CoreMigrations();
std::vector<TMigration> ReadMigrations();   // defined by the reads group
std::vector<TMigration> WriteMigrations();  // defined by the writes group
std::vector<TMigration> SignOnMigrations(); // defined by the sign-on group
std::vector<TMigration> AuditMigrations();  // defined by the audit group

// The database has been brought further by a newer server than this one knows: this server would
// misread or overwrite what the newer steps keep, so it does not use the database at all.
class ESchemaTooNew : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Throws ESchemaTooNew when the database at `path` holds more steps than this server knows, reading
// it without changing a byte; returns when it holds fewer or none, or is missing or no database (the
// opening for writing then creates it or says what is wrong). Runs before the database is opened for
// writing, since that alone changes the file (to the WAL journal).
void RefuseNewerSchemaUnchanged(const std::string& path);

// Creates or brings up to date every table, in one transaction per step. Throws ESchemaTooNew, and
// changes nothing, when a group holds more steps than this server knows (or a group it does not
// know at all).
void MigrateSchema(TDatabase& db);
