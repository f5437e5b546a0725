#pragma once
// The versioned schema. Each group of the server keeps its own ordered list of migration steps;
// a step is fixed SQL that is never edited once committed. To change the schema, append a new
// step at the end of your group's list. Applied steps are recorded per group in
// schema_version(grp, version), so the groups never collide over step numbers.
//   core   — server/store/Schema.cpp
//   reads  — ReadMigrations(), server/rpc/reads/
//   writes — WriteMigrations(), server/rpc/writes/
#include <string>
#include <vector>

class TDatabase;

struct TMigration {
    std::string Sql; // one or more statements
};

std::vector<TMigration> CoreMigrations();
std::vector<TMigration> ReadMigrations();  // defined by the reads group
std::vector<TMigration> WriteMigrations(); // defined by the writes group

// Creates or brings up to date every table, in one transaction per step.
void MigrateSchema(TDatabase& db);
