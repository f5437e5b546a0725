/*
 * Defines the core tables and indexes and brings a database up to the steps this server knows.
 * Each group of migrations is a list, and schema_version stores per group how many steps of it the
 * database has had. RefuseNewerSchemaUnchanged compares those counts with the lists over a
 * read-only connection of its own. MigrateSchema compares them again on the open database and then
 * runs the missing steps, each in its own transaction. Both take the lists from KnownGroups and
 * leave the verdict to RefuseNewerSchema, which throws.
 */
#include "server/store/Schema.h"

#include "server/store/Database.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string_view>

// Conventions of the stored data:
// - dates are ISO texts "YYYY-MM-DD", date-times "YYYY-MM-DD HH:MM" (local clinic time);
// - free texts that the client shows line by line live in *_lines / *_text tables (one row per line);
// - users.id is the user's internal number (DUZ); patients.id is the patient identifier;
// - record locks are held in memory by the server (they end with their session), not in a table.
std::vector<TMigration> CoreMigrations() {
    // A step's place in this list is its version: the first element takes a database from 0 to 1,
    // the fifth from 4 to 5. A database that has had a step does not run it again, so a change to
    // the text of an old step reaches new databases only, and inserting or removing one shifts the
    // meaning of the versions already stored. New changes therefore go in as a further element at
    // the end, the way step 5 drops and rebuilds an index of step 2.
    return {
        // 1: the first complete schema.
        {R"SQL(
CREATE TABLE settings (
    key   TEXT PRIMARY KEY,
    value TEXT NOT NULL
);

CREATE TABLE divisions (
    id      INTEGER PRIMARY KEY,
    name    TEXT NOT NULL,
    station TEXT NOT NULL UNIQUE
);

CREATE TABLE users (
    id                 INTEGER PRIMARY KEY,
    name               TEXT NOT NULL,          -- LAST,FIRST
    standard_name      TEXT NOT NULL DEFAULT '',
    title              TEXT NOT NULL DEFAULT '',
    service_section    TEXT NOT NULL DEFAULT '',
    language           TEXT NOT NULL DEFAULT '',
    dtime              INTEGER NOT NULL DEFAULT 900, -- inactivity time-out in seconds
    vpid               TEXT NOT NULL DEFAULT '',
    letter_name        TEXT NOT NULL DEFAULT '',
    comment_name       TEXT NOT NULL DEFAULT '',
    access_lookup      BLOB UNIQUE,            -- keyed hash of the access code, to find the user
    access_hash        TEXT,                   -- Argon2id of the access code
    verify_hash        TEXT,                   -- Argon2id of the verify code
    verify_changed     TEXT,                   -- ISO date of the last change
    verify_expired     INTEGER NOT NULL DEFAULT 0, -- 1: must change at the next sign-on
    esig_hash          TEXT,                   -- Argon2id of the electronic signature code
    signon_disabled    INTEGER NOT NULL DEFAULT 0,
    disabled_reason    TEXT NOT NULL DEFAULT '',
    requires_cosign    INTEGER NOT NULL DEFAULT 0,
    default_cosigner   INTEGER REFERENCES users(id),
    is_provider        INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE verify_history (
    user_id     INTEGER NOT NULL REFERENCES users(id),
    verify_hash TEXT NOT NULL,
    changed     TEXT NOT NULL
);

CREATE TABLE user_keys (
    user_id INTEGER NOT NULL REFERENCES users(id),
    key     TEXT NOT NULL,
    PRIMARY KEY (user_id, key)
);

CREATE TABLE user_divisions (
    user_id     INTEGER NOT NULL REFERENCES users(id),
    division_id INTEGER NOT NULL REFERENCES divisions(id),
    is_default  INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (user_id, division_id)
);

CREATE TABLE user_contexts (
    user_id INTEGER NOT NULL REFERENCES users(id),
    context TEXT NOT NULL,
    PRIMARY KEY (user_id, context)
);

CREATE TABLE orderable_items (
    id   INTEGER PRIMARY KEY,
    name TEXT NOT NULL
);

-- A clinic and its parameter set, one column per field of the four parameter lines.
CREATE TABLE clinics (
    id                      TEXT PRIMARY KEY,  -- number;suffix
    number                  INTEGER NOT NULL,
    name                    TEXT NOT NULL,
    start_note_title        TEXT NOT NULL DEFAULT '',
    clinic_note_title       TEXT NOT NULL DEFAULT '',
    discharge_note_title    TEXT NOT NULL DEFAULT '',
    phone_simple_code       TEXT NOT NULL DEFAULT '',
    subsequent_office_code  TEXT NOT NULL DEFAULT '',
    phone_complex_code      TEXT NOT NULL DEFAULT '',
    orientation_class_code  TEXT NOT NULL DEFAULT '',
    initial_office_code     TEXT NOT NULL DEFAULT '',
    consult_resolution      TEXT NOT NULL DEFAULT '0',
    encounter_credit        TEXT NOT NULL DEFAULT '0',
    letter_visit_code       TEXT NOT NULL DEFAULT '',
    site_address1           TEXT NOT NULL DEFAULT '',
    site_address2           TEXT NOT NULL DEFAULT '',
    site_address3           TEXT NOT NULL DEFAULT '',
    letter_signer           TEXT NOT NULL DEFAULT '',
    letter_signer_title     TEXT NOT NULL DEFAULT '',
    letter_clinic_name      TEXT NOT NULL DEFAULT '',
    clinic_phone            TEXT NOT NULL DEFAULT '',
    clinic_fax              TEXT NOT NULL DEFAULT '',
    letter_heading          TEXT NOT NULL DEFAULT '',
    default_pill_strength   TEXT NOT NULL DEFAULT '5',
    draw_time_mode          TEXT NOT NULL DEFAULT '0',
    toll_free_phone         TEXT NOT NULL DEFAULT '',
    face_to_face_location   TEXT NOT NULL DEFAULT '',
    phone_location          TEXT NOT NULL DEFAULT '',
    no_credit_location      TEXT NOT NULL DEFAULT '',
    inr_order_item          TEXT NOT NULL DEFAULT '',
    cbc_order_item          TEXT NOT NULL DEFAULT '',
    line3_piece3            TEXT NOT NULL DEFAULT '',
    line3_piece4            TEXT NOT NULL DEFAULT '',
    encounter_code          TEXT NOT NULL DEFAULT '',
    consult_service         TEXT NOT NULL DEFAULT '',
    letter_template_folder  TEXT NOT NULL DEFAULT '',
    auto_primary_code       TEXT NOT NULL DEFAULT '',
    auto_primary_text       TEXT NOT NULL DEFAULT '',
    icd10                   TEXT NOT NULL DEFAULT '1',
    auto_secondary_code     TEXT NOT NULL DEFAULT '',
    auto_secondary_text     TEXT NOT NULL DEFAULT '',
    configured              INTEGER NOT NULL DEFAULT 1  -- 0: the parameter set is not set up
);

CREATE TABLE indications (
    id          INTEGER PRIMARY KEY,
    name        TEXT NOT NULL,
    code        TEXT NOT NULL,
    code_system TEXT NOT NULL DEFAULT 'ICD-10-CM',
    sort_order  INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE patients (
    id             INTEGER PRIMARY KEY,
    name           TEXT NOT NULL,            -- LAST,FIRST MIDDLE
    sex            TEXT NOT NULL DEFAULT '',
    ssn            TEXT NOT NULL DEFAULT '',
    dob            TEXT NOT NULL DEFAULT '',
    street1        TEXT NOT NULL DEFAULT '',
    street2        TEXT NOT NULL DEFAULT '',
    street3        TEXT NOT NULL DEFAULT '',
    city           TEXT NOT NULL DEFAULT '',
    state          TEXT NOT NULL DEFAULT '',
    zip            TEXT NOT NULL DEFAULT '',
    bad_address    INTEGER NOT NULL DEFAULT 0,
    temp_address   INTEGER NOT NULL DEFAULT 0, -- 1: the address above is a temporary address
    home_phone     TEXT NOT NULL DEFAULT '',
    work_phone     TEXT NOT NULL DEFAULT '',
    clinic_id      TEXT REFERENCES clinics(id) -- the clinic following the patient
);

-- The anticoagulation record top; a patient without a row is not enrolled.
CREATE TABLE record_tops (
    patient_id         INTEGER PRIMARY KEY REFERENCES patients(id),
    goal               TEXT NOT NULL DEFAULT '',
    indication         TEXT NOT NULL DEFAULT '',
    indication_code    TEXT NOT NULL DEFAULT '',
    next_draw          TEXT NOT NULL DEFAULT '',  -- ISO date or date-time
    start_date         TEXT NOT NULL DEFAULT '',
    stop_date          TEXT NOT NULL DEFAULT '',  -- ISO date, 'Indefinite' or 'Inactive'
    duration           TEXT NOT NULL DEFAULT '',
    signed_agreement   TEXT NOT NULL DEFAULT 'N',
    orientation_date   TEXT NOT NULL DEFAULT '',
    complexity         INTEGER NOT NULL DEFAULT 0, -- 0 standard, 1 complex, 2 inactive
    message_permission INTEGER NOT NULL DEFAULT 0,
    morning_meds       INTEGER NOT NULL DEFAULT 0,
    record_status      TEXT NOT NULL DEFAULT '',
    fee_basis          INTEGER NOT NULL DEFAULT 0,
    fee_basis_expires  TEXT NOT NULL DEFAULT '',
    standing_order_expires TEXT NOT NULL DEFAULT '',
    reminder_date      TEXT NOT NULL DEFAULT '',
    no_draw_days       TEXT NOT NULL DEFAULT '',
    bridging_eligible  INTEGER NOT NULL DEFAULT 0,
    next_day_callback  INTEGER NOT NULL DEFAULT 0,
    clinic_id          TEXT REFERENCES clinics(id),
    updated_by         INTEGER,
    updated_at         TEXT NOT NULL DEFAULT ''
);

-- Free texts of the record top: kind 'special', 'risks', 'people', 'reminder', 'bridging'.
CREATE TABLE record_text_lines (
    patient_id INTEGER NOT NULL REFERENCES patients(id),
    kind       TEXT NOT NULL,
    line_no    INTEGER NOT NULL,
    text       TEXT NOT NULL,
    PRIMARY KEY (patient_id, kind, line_no)
);

CREATE TABLE flowsheet_entries (
    id             INTEGER PRIMARY KEY AUTOINCREMENT,
    patient_id     INTEGER NOT NULL REFERENCES patients(id),
    inr_date       TEXT NOT NULL DEFAULT '',   -- ISO date
    inr_value      TEXT NOT NULL DEFAULT '',
    lab_location   TEXT NOT NULL DEFAULT 'KWMC',
    lab_phone      TEXT NOT NULL DEFAULT '',
    lab_fax        TEXT NOT NULL DEFAULT '',
    pill_strength  TEXT NOT NULL DEFAULT '',
    weekly_dose    TEXT NOT NULL DEFAULT '',
    schedule       TEXT NOT NULL DEFAULT '',   -- seven mg amounts, Sunday first, "|"-separated
    notice         TEXT NOT NULL DEFAULT '',
    visit_datetime TEXT NOT NULL DEFAULT '',   -- server date number of the visit
    entered_by     INTEGER REFERENCES users(id),
    indication     TEXT NOT NULL DEFAULT '',
    goal           TEXT NOT NULL DEFAULT '',
    timing_code    TEXT NOT NULL DEFAULT '0',
    complexity     INTEGER NOT NULL DEFAULT 0, -- the patient's complexity at this visit
    status         TEXT NOT NULL DEFAULT 'COMPLETE', -- or 'TEMPSAVE'
    clinic_id      TEXT REFERENCES clinics(id),
    hct            TEXT NOT NULL DEFAULT '',
    created_at     TEXT NOT NULL DEFAULT '',
    updated_at     TEXT NOT NULL DEFAULT ''
);
CREATE INDEX flowsheet_entries_patient ON flowsheet_entries(patient_id, id);

CREATE TABLE flowsheet_comment_lines (
    entry_id INTEGER NOT NULL REFERENCES flowsheet_entries(id) ON DELETE CASCADE,
    line_no  INTEGER NOT NULL,
    text     TEXT NOT NULL,
    PRIMARY KEY (entry_id, line_no)
);

CREATE TABLE patient_instruction_lines (
    entry_id INTEGER NOT NULL REFERENCES flowsheet_entries(id) ON DELETE CASCADE,
    line_no  INTEGER NOT NULL,
    text     TEXT NOT NULL,
    PRIMARY KEY (entry_id, line_no)
);

-- Complication reports, filed with an entry or alone.
CREATE TABLE complications (
    id          INTEGER PRIMARY KEY AUTOINCREMENT,
    patient_id  INTEGER NOT NULL REFERENCES patients(id),
    entry_id    INTEGER REFERENCES flowsheet_entries(id) ON DELETE CASCADE,
    code        INTEGER NOT NULL DEFAULT 0,   -- sum of the complication bits
    event_date  TEXT NOT NULL DEFAULT '',     -- ISO date
    description TEXT NOT NULL DEFAULT '',     -- "MB:Death^Minor Bleed^" as sent
    created_by  INTEGER REFERENCES users(id),
    created_at  TEXT NOT NULL DEFAULT ''
);
CREATE INDEX complications_patient ON complications(patient_id);

-- Lab results: test 'INR', 'HCT' or 'HGB'; source 'local' or 'outside'.
CREATE TABLE labs (
    id         INTEGER PRIMARY KEY AUTOINCREMENT,
    patient_id INTEGER NOT NULL REFERENCES patients(id),
    test       TEXT NOT NULL,
    test_name  TEXT NOT NULL DEFAULT '',
    value      TEXT NOT NULL,
    taken_at   TEXT NOT NULL,                 -- ISO date-time
    source     TEXT NOT NULL DEFAULT 'local',
    location   TEXT NOT NULL DEFAULT '',
    entry_id   INTEGER REFERENCES flowsheet_entries(id) ON DELETE SET NULL
);
CREATE INDEX labs_patient ON labs(patient_id, test, taken_at);

CREATE TABLE appointments (
    id         INTEGER PRIMARY KEY AUTOINCREMENT,
    patient_id INTEGER NOT NULL REFERENCES patients(id),
    clinic_id  TEXT REFERENCES clinics(id),
    scheduled  TEXT NOT NULL,                 -- ISO date or date-time
    status     TEXT NOT NULL DEFAULT 'scheduled', -- scheduled, kept, missed, cancelled
    entry_id   INTEGER REFERENCES flowsheet_entries(id) ON DELETE SET NULL
);
CREATE INDEX appointments_patient ON appointments(patient_id, scheduled);

CREATE TABLE notes (
    id              INTEGER PRIMARY KEY AUTOINCREMENT,
    patient_id      INTEGER NOT NULL REFERENCES patients(id),
    title           TEXT NOT NULL DEFAULT '',
    author_id       INTEGER REFERENCES users(id),
    cosigner_id     INTEGER REFERENCES users(id),
    status          TEXT NOT NULL DEFAULT 'unsigned', -- unsigned, signed, deleted
    visit_string    TEXT NOT NULL DEFAULT '',
    location        TEXT NOT NULL DEFAULT '',
    reference_date  TEXT NOT NULL DEFAULT '',
    created_at      TEXT NOT NULL DEFAULT '',
    signed_at       TEXT NOT NULL DEFAULT '',
    signed_by       INTEGER REFERENCES users(id)
);
CREATE INDEX notes_patient ON notes(patient_id);

CREATE TABLE note_text_lines (
    note_id INTEGER NOT NULL REFERENCES notes(id) ON DELETE CASCADE,
    line_no INTEGER NOT NULL,
    text    TEXT NOT NULL,
    PRIMARY KEY (note_id, line_no)
);

CREATE TABLE orders (
    id          INTEGER PRIMARY KEY AUTOINCREMENT,
    patient_id  INTEGER NOT NULL REFERENCES patients(id),
    item_id     INTEGER REFERENCES orderable_items(id),
    due         TEXT NOT NULL DEFAULT '',     -- ISO date or date-time
    status      TEXT NOT NULL DEFAULT 'unsigned',
    ordered_by  INTEGER REFERENCES users(id),
    provider_id INTEGER REFERENCES users(id),
    clinic_id   TEXT REFERENCES clinics(id),
    created_at  TEXT NOT NULL DEFAULT ''
);

CREATE TABLE consults (
    id           INTEGER PRIMARY KEY AUTOINCREMENT,
    patient_id   INTEGER NOT NULL REFERENCES patients(id),
    service      TEXT NOT NULL DEFAULT '',
    title        TEXT NOT NULL DEFAULT '',
    requested_at TEXT NOT NULL DEFAULT '',
    status       TEXT NOT NULL DEFAULT 'pending', -- pending, complete
    note_id      INTEGER REFERENCES notes(id),
    completed_at TEXT NOT NULL DEFAULT ''
);

CREATE TABLE encounters (
    id               INTEGER PRIMARY KEY AUTOINCREMENT,
    patient_id       INTEGER NOT NULL REFERENCES patients(id),
    provider_id      INTEGER REFERENCES users(id),
    cosigner_id      INTEGER REFERENCES users(id),
    visit_type       TEXT NOT NULL DEFAULT '',
    indication_code  TEXT NOT NULL DEFAULT '',
    conditions       TEXT NOT NULL DEFAULT '',  -- visit-related condition answers as sent
    location         TEXT NOT NULL DEFAULT '',
    visit_datetime   TEXT NOT NULL DEFAULT '',  -- server date number
    category         TEXT NOT NULL DEFAULT '',
    auto_primary     TEXT NOT NULL DEFAULT '',
    auto_secondary   TEXT NOT NULL DEFAULT '',
    created_by       INTEGER REFERENCES users(id),
    created_at       TEXT NOT NULL DEFAULT ''
);

-- Service connection: percentage and rated disabilities, and which visit-related condition
-- questions apply to the patient (condition: SC, CV, AO, IR, SWAC, SHD, MST, HNC).
CREATE TABLE service_connection (
    patient_id  INTEGER PRIMARY KEY REFERENCES patients(id),
    connected   INTEGER NOT NULL DEFAULT 0,
    percent     INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE rated_disabilities (
    patient_id INTEGER NOT NULL REFERENCES patients(id),
    line_no    INTEGER NOT NULL,
    name       TEXT NOT NULL,
    percent    INTEGER NOT NULL DEFAULT 0,
    connected  INTEGER NOT NULL DEFAULT 1,
    PRIMARY KEY (patient_id, line_no)
);
CREATE TABLE patient_conditions (
    patient_id INTEGER NOT NULL REFERENCES patients(id),
    condition  TEXT NOT NULL,
    applies    INTEGER NOT NULL DEFAULT 1,
    PRIMARY KEY (patient_id, condition)
);

CREATE TABLE lexicon (
    id          INTEGER PRIMARY KEY,
    code        TEXT NOT NULL,
    text        TEXT NOT NULL,
    code_system TEXT NOT NULL DEFAULT 'ICD-10-CM',
    snomed      TEXT NOT NULL DEFAULT '',
    parent_id   INTEGER REFERENCES lexicon(id),
    is_group    INTEGER NOT NULL DEFAULT 0,
    frequency   INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX lexicon_code ON lexicon(code);

CREATE TABLE audit (
    id         INTEGER PRIMARY KEY AUTOINCREMENT,
    at         TEXT NOT NULL,
    user_id    INTEGER,
    session_id INTEGER,
    peer       TEXT NOT NULL DEFAULT '',
    procedure  TEXT NOT NULL,
    patient_id INTEGER,
    detail     TEXT NOT NULL DEFAULT ''
);
CREATE INDEX audit_patient ON audit(patient_id);
)SQL"},
        // 2: an index for every path that finds rows by entry, by patient or by date, so no
        // read or write of one patient scans a table that grows with the clinic. The entry
        // indexes also serve the ON DELETE actions of flowsheet_entries.
        {R"SQL(
CREATE INDEX complications_entry ON complications(entry_id);
CREATE INDEX labs_entry ON labs(entry_id);
CREATE INDEX appointments_entry ON appointments(entry_id);
CREATE INDEX appointments_scheduled ON appointments(scheduled);
CREATE INDEX flowsheet_entries_date ON flowsheet_entries(patient_id, inr_date, id);
CREATE INDEX record_tops_next_draw ON record_tops(next_draw);
CREATE INDEX record_tops_clinic ON record_tops(clinic_id);
CREATE INDEX patients_clinic ON patients(clinic_id);
CREATE INDEX consults_patient ON consults(patient_id, status);
CREATE INDEX consults_note ON consults(note_id);
CREATE INDEX orders_patient ON orders(patient_id);
CREATE INDEX encounters_patient ON encounters(patient_id);
CREATE INDEX verify_history_user ON verify_history(user_id);
)SQL"},
        // 3: a patient's latest entry made and latest entry changed, for the clinic's
        // lost-to-follow-up report.
        {R"SQL(
CREATE INDEX flowsheet_entries_created ON flowsheet_entries(patient_id, created_at);
CREATE INDEX flowsheet_entries_updated ON flowsheet_entries(patient_id, updated_at);
)SQL"},
        // 4: the entry and the encounter a visit already stored, found by patient and visit
        // date/time, so a repeated save finds them with one seek instead of walking every entry
        // of a patient with thousands.
        {R"SQL(
CREATE INDEX flowsheet_entries_visit ON flowsheet_entries(patient_id, visit_datetime, id);
CREATE INDEX encounters_visit ON encounters(patient_id, visit_datetime, id);
)SQL"},
        // 5: the dated index also holds the INR and the goal, so a walk over every patient's
        // entries of a period (the poor-control report) reads the index alone instead of seeking
        // each entry's row.
        {R"SQL(
DROP INDEX flowsheet_entries_date;
CREATE INDEX flowsheet_entries_date ON flowsheet_entries(patient_id, inr_date, id, inr_value, goal);
)SQL"},
    };
}

namespace {

// The stored number is a count of steps done, which makes it also the zero-based index of the next
// step to run. ApplyGroup relies on both readings.
int AppliedVersion(TDatabase& db, std::string_view group) {
    TStatement st = db.Prepare("SELECT version FROM schema_version WHERE grp = ?");
    st.Bind(1, group);
    // A group without a row has had no steps, so 0 makes ApplyGroup start with the first one. This
    // is the case for every group in a new database, and for a group added to the server later.
    return st.Step() ? static_cast<int>(st.Int(0)) : 0;
}

// Returns whether any step was applied.
bool ApplyGroup(TDatabase& db, std::string_view group, const std::vector<TMigration>& steps) {
    // Read once, before the loop, and kept unchanged: the loop starts from it and the return value
    // compares against it.
    const int applied = AppliedVersion(db, group);
    // With 5 steps known and 3 applied, this runs indexes 3 and 4, the fourth and fifth steps. The
    // size is cast to int so that both sides of the comparison are signed. If the group is up to
    // date the body does not run at all.
    for (int version = applied; version < static_cast<int>(steps.size()); ++version) {
        // One transaction for each step, holding both its SQL and its new version row. SQLite's
        // CREATE and DROP statements are transactional, so the two reach the file together. If
        // they were committed apart, a stop between them would leave tables that the version does
        // not count, and the next start would fail on a CREATE TABLE for a table that exists.
        // Steps committed earlier stay, so an interrupted run continues where it ended.
        TTransaction tx(db);
        db.Exec(steps[static_cast<std::size_t>(version)].Sql);
        // The group's first step inserts its row and later steps overwrite it, so each group keeps
        // a single row. ON CONFLICT(grp) needs the primary key that MigrateSchema declares on that
        // column.
        TStatement st = db.Prepare("INSERT INTO schema_version(grp, version) VALUES(?, ?) "
                                   "ON CONFLICT(grp) DO UPDATE SET version = excluded.version");
        // The index is turned back into a count: after the step at index 3 the group stands at
        // version 4.
        st.Bind(1, group).Bind(2, version + 1);
        st.Run();
        tx.Commit();
    }
    // Compares the version found at the start, not the one reached. 3 of 5 gives true, because the
    // loop had work to do; 5 of 5 gives false. MigrateSchema uses the answer to decide whether to
    // analyze.
    return applied < static_cast<int>(steps.size());
}

// Group is a view and owns no text. It stays valid because KnownGroups fills it from string
// literals, which live as long as the program; a name built at run time would have to be kept
// alive elsewhere.
struct TGroupSteps {
    std::string_view Group;
    std::vector<TMigration> Steps;
};

// The order is the order in which MigrateSchema runs the groups, so on a new database a step can
// count on the tables of the groups before its own, but not on those after it. The names are
// stored in schema_version.grp. Renaming or removing one here leaves existing databases with a row
// that matches no group, and RefuseNewerSchema then turns them away.
std::vector<TGroupSteps> KnownGroups() {
    return {{"core", CoreMigrations()},
            {"reads", ReadMigrations()},
            {"writes", WriteMigrations()},
            {"signon", SignOnMigrations()},
            {"audit", AuditMigrations()}};
}

// One row of schema_version as read from a database. Unlike TGroupSteps it owns its text, since
// the name comes from a query result that does not outlive the statement.
struct TAppliedSteps {
    std::string Group;
    std::int64_t Version = 0;
};

// Looks at the database's rows, not at the server's groups: a group the server has and the
// database lacks is no obstacle, as its steps are simply still to be run. A stored group the
// server does not know counts as newer, whatever its version. An empty list passes.
void RefuseNewerSchema(const std::string& path, const std::vector<TAppliedSteps>& applied,
                       const std::vector<TGroupSteps>& groups) {
    for (const TAppliedSteps& row : applied) {
        // The comparison is between a std::string and a string_view, so it goes by content and is
        // case-sensitive.
        const auto known = std::find_if(groups.begin(), groups.end(),
                                        [&row](const TGroupSteps& g) { return g.Group == row.Group; });
        // The end test has to come first, because known may be dereferenced only when a group was
        // found. Equal or lower versions pass: with 5 core steps known, a stored 5 is current and
        // a stored 2 will be migrated, while a stored 6 falls through to the throw.
        if (known != groups.end() && row.Version <= static_cast<std::int64_t>(known->Steps.size()))
            continue;
        // Words the two reasons for a refusal differently; the step count is read only in the
        // branch where the group was found.
        const std::string knows = known == groups.end()
                                      ? std::string("does not know that part")
                                      : "knows " + std::to_string(known->Steps.size()) + " steps of it";
        // The first offending row ends the check. Both callers read the rows ordered by grp, so
        // when several groups are too new, the message names the first of them by that order.
        throw ESchemaTooNew(
            "the database " + path +
            " was brought up to date by a newer version of tavrel-server (its schema part \"" + row.Group +
            "\" is at step " + std::to_string(row.Version) + "; this server " + knows +
            "), so it is not used. Run the newer server on it, or restore a backup made "
            "with this version.");
    }
}

// Lets a unique_ptr close the handle on every way out of RefuseNewerSchemaUnchanged, the exception
// included.
struct TCloseReadOnly {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};

} // namespace

// A check to make before the database is opened for writing, which could already alter the file.
// It uses SQLite directly rather than TDatabase. The only verdict it gives is ESchemaTooNew: when
// the file can't be opened or has no readable schema_version, it returns quietly and leaves the
// matter to the normal opening.
void RefuseNewerSchemaUnchanged(const std::string& path) {
    // Opened read-only: a database refused here keeps every byte (its journal mode included).
    sqlite3* handle = nullptr;
    // Without SQLITE_OPEN_CREATE a missing file is an error here, so the check does not leave an
    // empty database behind.
    const int opened = sqlite3_open_v2(path.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr);
    // The handle is taken over before the result is looked at, because SQLite usually hands one
    // out even when opening fails, and that one has to be closed too.
    const std::unique_ptr<sqlite3, TCloseReadOnly> db(handle);
    if (opened != SQLITE_OK)
        return; // none yet, or unreadable: the opening for writing says what is wrong
    // In milliseconds. A new connection does not wait for locks by default. Preparing the query
    // already reads the schema from the file, so without the wait a lock held for a moment by
    // another connection would make the prepare fail, and the failure would be taken for a
    // database without versions.
    sqlite3_busy_timeout(db.get(), 10000);
    sqlite3_stmt* stmt = nullptr;
    // On failure SQLite leaves stmt null, so the early return has nothing to finalize.
    if (sqlite3_prepare_v2(db.get(), "SELECT grp, version FROM schema_version ORDER BY grp", -1, &stmt,
                           nullptr) != SQLITE_OK)
        return; // a new or foreign database: nothing to compare
    std::vector<TAppliedSteps> applied;
    // Each SQLITE_ROW is one group's row; any other result ends the loop.
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        // SQLite allows NULL in a TEXT primary key of an ordinary table and returns a null pointer
        // for it. Building a std::string from a null pointer is undefined, hence the test in the
        // next statement.
        const auto* group = sqlite3_column_text(stmt, 0);
        // The text is copied into the std::string at once, because SQLite's pointer is good only
        // until the next step or the finalize.
        applied.push_back({group ? reinterpret_cast<const char*>(group) : "", sqlite3_column_int64(stmt, 1)});
    }
    // Done before the comparison, which may throw: nothing else owns the statement, and
    // sqlite3_close_v2 keeps a connection alive for as long as it has unfinalized statements.
    sqlite3_finalize(stmt);
    RefuseNewerSchema(path, applied, KnownGroups());
}

namespace {

// The same rows as the read-only check collects, but read through the connection that will
// migrate. The table has to exist by now, which MigrateSchema sees to first.
std::vector<TAppliedSteps> AppliedSteps(TDatabase& db) {
    std::vector<TAppliedSteps> applied;
    TStatement st = db.Prepare("SELECT grp, version FROM schema_version ORDER BY grp");
    while (st.Step())
        applied.push_back({st.Text(0), st.Int(1)});
    return applied;
}

} // namespace

// Can be run at every start: on a database that is up to date it only reads the versions and
// changes nothing. The order matters, as the version table must exist before it is read, and the
// refusal must come before the first step.
void MigrateSchema(TDatabase& db) {
    // Kept outside the numbered steps because they need it to record themselves. On a new database
    // it is created empty, which puts every group at version 0.
    db.Exec("CREATE TABLE IF NOT EXISTS schema_version (grp TEXT PRIMARY KEY, version INTEGER NOT NULL)");
    const std::vector<TGroupSteps> groups = KnownGroups();
    // Checks all groups before any is touched. Checked one at a time inside the loop, an early
    // group could be migrated and committed before a later one turned out to be too new.
    RefuseNewerSchema(db.Path(), AppliedSteps(db), groups);
    bool changed = false;
    // ApplyGroup stands to the left of the || so that it is called for each group. With the
    // operands swapped, the first group that changed something would short-circuit the rest and
    // their steps would not run.
    for (const TGroupSteps& group : groups)
        changed = ApplyGroup(db, group.Group, group.Steps) || changed;
    // New indexes are worth little to the planner until it knows how selective they are. The
    // analysis limit keeps this to a moment even on a large clinic; PRAGMA optimize (as each
    // connection closes) refreshes the statistics later as tables grow.
    if (changed) {
        // Has to precede ANALYZE, which reads the limit when it runs. It makes ANALYZE look at
        // roughly 400 rows of each index instead of all of them, and it is a setting of this
        // connection, not of the file.
        db.Exec("PRAGMA analysis_limit = 400");
        // Once after the last group rather than after each step, so a new database that runs the
        // steps of all the groups is analyzed a single time, with all its indexes in place.
        db.Exec("ANALYZE");
    }
}
