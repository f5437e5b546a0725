#pragma once
// What every start checks before it opens the database for writing: that it is there (a mistyped
// path must not quietly become a new empty clinic) and that it passes SQLite's quick check. Both
// read only, so a refused database keeps every byte.
#include <stdexcept>
#include <string>

class EStartRefused : public std::runtime_error {
public:
    EStartRefused(int status, const std::string& what) : std::runtime_error(what), FStatus(status) {}
    // The exit status (TExitStatus) the program ends with.
    int Status() const { return FStatus; }

private:
    int FStatus;
};

// Throws EStartRefused (kExitNoDatabase) when there is no file at path.
void RefuseMissingDatabase(const std::string& path);

// Runs `PRAGMA quick_check` on the database, opened read-only; throws EStartRefused
// (kExitDamaged) naming the first faults when it is damaged or not a database at all.
void RefuseDamagedDatabase(const std::string& path);
