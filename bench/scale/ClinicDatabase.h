#pragma once
// A clinic database at the size of a health system, built once with the server's own schema and
// kept under the build folder for later runs:
//
//     const TClinicDatabase clinic = EnsureClinicDatabase("build/bench-data", 50'000);
//     ... clinic.Path, clinic.Patient42, clinic.Patient5000 ...
//
// It holds the demo set (users with their codes, clinics and parameter sets, the five demo
// patients) and `patients` more, enrolled at the demo's first clinic: 40 flowsheet entries each
// over a year and a half (1.3 comment lines, 1.1 laboratory results per entry, a complication in
// every hundred entries), three appointments each, and four patients with 42, 1,000, 5,000 and
// 20,000 entries. The entries of all patients are interleaved by date, as a clinic files them.
// Beside the demo's lexicon it holds one of the size of ICD-10-CM (see BenchLexicon.h).
#include <cstdint>
#include <string>

struct TClinicDatabase {
    std::string Path;
    std::int64_t Patients = 0;     // the generated patients, without the demo's
    std::int64_t FirstPatient = 0; // identifiers FirstPatient .. FirstPatient + Patients - 1
    std::int64_t Patient42 = 0;    // 42 entries
    std::int64_t Patient1000 = 0;  // 1,000 entries
    std::int64_t Patient5000 = 0;  // 5,000 entries
    std::int64_t Patient20000 = 0; // 20,000 entries
    std::string Clinic;            // the clinic number the reports are asked for
};

// Builds the database when the folder holds none of that size (a few minutes at most for
// 50,000 patients); prints what it does on stderr.
TClinicDatabase EnsureClinicDatabase(const std::string& folder, std::int64_t patients);

// A copy to run writes on, so the kept database stays as built.
std::string CopyForRun(const TClinicDatabase& clinic, const std::string& folder);
