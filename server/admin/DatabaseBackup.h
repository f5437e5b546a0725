#pragma once
// A copy of the clinic's database taken while the server keeps serving, through SQLite's online
// backup: the copy is the database as of one moment, with every save committed before that moment
// and no part of a later one.
#include <cstdint>
#include <stdexcept>
#include <string>

class EBackupFailed : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct TBackupResult {
    std::int64_t Pages = 0;
};

// Copies the database at databasePath to file. The copy is written beside file under a temporary
// name, checked for integrity, flushed to disk and only then renamed to file, so a failed backup
// never leaves a half copy under that name nor damages an earlier backup there. The copy is a
// single self-contained file (no -wal beside it) readable by its owner only. The database is opened
// read-only and never created or changed. Throws EBackupFailed.
TBackupResult BackupDatabase(const std::string& databasePath, const std::string& file);
