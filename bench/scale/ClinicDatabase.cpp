/*
 * Fills a SQLite database with generated patients, keeps it under a name made of its size and
 * schema, and hands out copies. EnsureClinicDatabase works out the name and the patient numbers,
 * returns at once when the file exists, and otherwise has Build write a temporary file that is
 * renamed when complete. Within Build the order matters: AddEntries needs the patients, and
 * comment lines, results and complications are selected from the entries. Build and
 * EnsureClinicDatabase each compute the patient numbers, and the two must agree.
 */
#include "ClinicDatabase.h"

#include "BenchLexicon.h"

#include "server/demo/DemoData.h"
#include "server/store/Database.h"
#include "server/store/Schema.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

namespace {

// The statements in Build pick out the generated rows by this floor alone, selecting ids from here
// up.
constexpr std::int64_t kFirstPatient = 1'000'000;
constexpr int kEntriesEach = 40;
const char* const kClinicId = "101;AC";

// One patient's entries: `count` visits, the newest a few days ago, every 14 days before it
// (one every day for the large histories, which would otherwise reach back centuries).
void AddEntries(TDatabase& db, const std::string& patientsSql, int count, int spacingDays) {
    // Visits are numbered from the oldest; all patients' visit n are filed together, so a
    // patient's entries lie scattered across the table as in a real clinic.
    const std::string n = std::to_string(count);
    // k counts the visits and d dates them back from the day of the build, the newest two days
    // before it. With 40 visits 14 days apart, visit 1 lies 39 * 14 + 2 = 548 days back.
    // patientsSql must yield a column named id. INR values run from 1.4 to 3.7: patient 1,000,000
    // at visit 1 gives 7,000,003 % 24 = 19, so 3.3. The goal is filled in only at visits 1, 11, 21
    // and so on.
    db.Exec(
        "WITH RECURSIVE k(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM k WHERE n < " + n +
        "), d(n, day) AS (SELECT n, date('now', '-' || ((" + n + " - n) * " + std::to_string(spacingDays) +
        " + 2) || ' days') FROM k) "
        "INSERT INTO flowsheet_entries(patient_id, inr_date, inr_value, lab_location, pill_strength, "
        "weekly_dose, schedule, notice, visit_datetime, entered_by, indication, goal, timing_code, "
        "complexity, status, clinic_id, created_at, updated_at) "
        "SELECT p.id, d.day, printf('%.1f', 1.4 + ((p.id * 7 + d.n * 3) % 24) / 10.0), 'KWMC', '5', '35', "
        "'5|5|5|5|5|5|5', 'Phone - spoke with patient', '', 10, 'A Fib', "
        "CASE WHEN d.n % 10 = 1 THEN '2.0-3.0' ELSE '' END, '0', 0, 'COMPLETE', '" +
        std::string(kClinicId) + "', d.day || ' 10:00', d.day || ' 10:00' FROM d, (" + patientsSql +
        ") p ORDER BY d.n, p.id");
}

void Build(const std::string& path, std::int64_t patients) {
    TDatabase db(path);
    // Without journal and syncs the build writes less, but a crash can leave the file damaged and
    // a failed transaction cannot be rolled back. The file does not bear its final name yet, so a
    // broken one is not taken for a kept database.
    db.Exec("PRAGMA journal_mode = OFF");
    db.Exec("PRAGMA synchronous = OFF");
    MigrateSchema(db);
    LoadDemoData(db, THashCost{1, 8192}, std::chrono::system_clock::now());
    std::fprintf(stderr, "  a lexicon of 90,000 terms\n");
    AddBenchLexicon(db, std::filesystem::path(path).parent_path().string());

    // The recursion below includes this id, so patients + 4 rows arise. For 5,000 patients the
    // ordinary ids end at 1,004,999 and the large histories take 1,005,000 to 1,005,003.
    const std::int64_t last = kFirstPatient + patients + 3; // four large histories after the rest
    TTransaction tx(db);
    db.Exec(
        "WITH RECURSIVE n(id) AS (SELECT " + std::to_string(kFirstPatient) +
        " UNION ALL SELECT id + 1 FROM n WHERE id < " + std::to_string(last) +
        ") "
        "INSERT INTO patients(id, name, sex, ssn, dob, city, state, zip, clinic_id) "
        "SELECT id, 'PATIENT' || (id % 9973) || ',NUMBER ' || id, CASE id % 2 WHEN 0 THEN 'F' ELSE 'M' END, "
        "printf('%09d', 100000000 + id), '1950-01-01', 'SPRINGFIELD', 'IL', '62701', '" +
        std::string(kClinicId) + "' FROM n");
    // Next draws spread by id over today and the 59 days after it.
    db.Exec(
        "INSERT INTO record_tops(patient_id, goal, indication, indication_code, next_draw, start_date, "
        "stop_date, clinic_id) "
        "SELECT id, '2.0-3.0', 'A Fib', 'I48.91', date('now', '+' || (id % 60) || ' days'), '2024-01-01', "
        "'Indefinite', NULL FROM patients WHERE id >= " +
        std::to_string(kFirstPatient));
    const std::string ordinary = "SELECT id FROM patients WHERE id >= " + std::to_string(kFirstPatient) +
                                 " AND id < " + std::to_string(kFirstPatient + patients);
    std::fprintf(stderr, "  entries of %lld patients\n", static_cast<long long>(patients));
    AddEntries(db, ordinary, kEntriesEach, 14);
    const int large[] = {42, 1000, 5000, 20000};
    // The order of the counts must match Patient42 to Patient20000 in EnsureClinicDatabase. At one
    // visit a day, 20,000 entries reach back about 55 years.
    for (int i = 0; i < 4; ++i)
        AddEntries(db, "SELECT " + std::to_string(kFirstPatient + patients + i) + " AS id", large[i],
                   i == 0 ? 14 : 1);

    std::fprintf(stderr, "  comment lines, laboratory results, complications, appointments\n");
    const std::string generated = "patient_id >= " + std::to_string(kFirstPatient);
    db.Exec(
        "INSERT INTO flowsheet_comment_lines(entry_id, line_no, text) "
        "SELECT id, 1, 'INR ' || inr_value || ', no change. Next draw in two weeks.' FROM flowsheet_entries "
        "WHERE " +
        generated);
    // Entries whose id ends in 0, 1 or 2 get a second line, about three in ten.
    db.Exec(
        "INSERT INTO flowsheet_comment_lines(entry_id, line_no, text) "
        "SELECT id, 2, 'Spoke with the patient about diet and missed doses.' FROM flowsheet_entries WHERE " +
        generated + " AND id % 10 < 3");
    db.Exec("INSERT INTO labs(patient_id, test, test_name, value, taken_at, source, location, entry_id) "
            "SELECT patient_id, 'INR', 'PROTIME/INR', inr_value, inr_date || ' 08:30', 'local', 'KWMC', id "
            "FROM flowsheet_entries WHERE " +
            generated);
    // One entry in ten also brings a hematocrit, which shares its patient and date but is linked
    // to no entry.
    db.Exec("INSERT INTO labs(patient_id, test, test_name, value, taken_at, source, location, entry_id) "
            "SELECT patient_id, 'HCT', 'HEMATOCRIT', '41', inr_date || ' 08:30', 'local', 'KWMC', NULL "
            "FROM flowsheet_entries WHERE " +
            generated + " AND id % 10 = 5");
    db.Exec("INSERT INTO complications(patient_id, entry_id, code, event_date, description, created_by, "
            "created_at) "
            "SELECT patient_id, id, 10, inr_date, 'Minor Bleed^', 10, inr_date || ' 10:00' FROM "
            "flowsheet_entries "
            "WHERE " +
            generated + " AND id % 100 = 0");
    // Row 0 is a past visit and rows 1 and 2 are coming ones, each shifted by 17 days modulo 40.
    // Patient 1,000,000 gets 0 days back, then 17 and 34 days ahead.
    db.Exec("WITH RECURSIVE a(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM a WHERE n < 2) "
            "INSERT INTO appointments(patient_id, clinic_id, scheduled, status) "
            "SELECT p.id, '" +
            std::string(kClinicId) +
            "', date('now', (CASE a.n WHEN 0 THEN '-' ELSE '+' END) || ((p.id + a.n * 17) % 40) || ' days'), "
            "CASE a.n WHEN 0 THEN 'kept' ELSE 'scheduled' END FROM patients p, a WHERE p.id >= " +
            std::to_string(kFirstPatient));
    // The commit must come before the journal mode below, as SQLite cannot switch to WAL inside a
    // transaction.
    tx.Commit();
    std::fprintf(stderr, "  statistics\n");
    // A limit of 0 lets ANALYZE read the indexes in full, so the planner's statistics are not
    // approximated.
    db.Exec("PRAGMA analysis_limit = 0");
    db.Exec("ANALYZE");
    // WAL mode is recorded in the file itself, so copies open in it too.
    db.Exec("PRAGMA journal_mode = WAL");
}

} // namespace

TClinicDatabase EnsureClinicDatabase(const std::string& folder, std::int64_t patients) {
    std::filesystem::create_directories(folder);
    TClinicDatabase clinic;
    // The name holds the schema's step counts, so a database of an older schema is built anew.
    const std::string schema = std::to_string(CoreMigrations().size()) + "." +
                               std::to_string(ReadMigrations().size()) + "." +
                               std::to_string(WriteMigrations().size());
    clinic.Path = folder + "/clinic-" + std::to_string(patients) + "-schema" + schema + ".db";
    clinic.Patients = patients;
    // These are set before the existence check because a kept database needs them as much as a new
    // one.
    clinic.FirstPatient = kFirstPatient;
    clinic.Patient42 = kFirstPatient + patients;
    clinic.Patient1000 = clinic.Patient42 + 1;
    clinic.Patient5000 = clinic.Patient42 + 2;
    clinic.Patient20000 = clinic.Patient42 + 3;
    clinic.Clinic = "101";
    // The name is the only test for reuse, so after a change to the generated data the kept file
    // has to be deleted by hand.
    if (std::filesystem::exists(clinic.Path))
        return clinic;

    std::fprintf(stderr, "building %s (kept for later runs)\n", clinic.Path.c_str());
    const auto started = std::chrono::steady_clock::now();
    const std::string building = clinic.Path + ".building";
    // An interrupted build may have left this file behind, and Build has to start from an empty
    // one.
    std::filesystem::remove(building);
    Build(building, patients);
    // Renaming within one folder makes the database appear under its final name only once it is
    // complete.
    std::filesystem::rename(building, clinic.Path);
    std::fprintf(stderr, "  built in %.0f s\n",
                 std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    return clinic;
}

std::string CopyForRun(const TClinicDatabase& clinic, const std::string& folder) {
    const std::string copy = folder + "/run-" + std::to_string(clinic.Patients) + ".db";
    // copy_file throws if the target exists, and a leftover -wal or -shm would belong to the
    // previous copy, not to this one.
    for (const char* suffix : {"", "-wal", "-shm"})
        std::filesystem::remove(copy + suffix);
    std::filesystem::copy_file(clinic.Path, copy);
    // On disk before the server starts: otherwise the server's first sync of the database waits for
    // the whole copy to be written back, and the run measures the copy.
    if (const int fd = open(copy.c_str(), O_RDONLY); fd >= 0) {
        // fsync acts on the whole file, so a read-only descriptor opened after the copying is
        // enough. If open fails, the copy is still returned, only without the flush.
        fsync(fd);
        close(fd);
    }
    return copy;
}
