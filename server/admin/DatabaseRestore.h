#pragma once
// Putting a backup back in place of the clinic's database, and the mark by which a running server
// keeps that from happening under it.
//
// A database in write-ahead mode is its file together with its -wal (commits not yet copied into
// the file) and -shm. A backup copied over the file alone would meet the old -wal at the next
// opening, which replays the newer commits onto the backup; so the restore moves the old file and
// its -wal aside together (PATH.before-restore, PATH.before-restore-wal: the replaced state stays
// whole and readable), removes the -shm, and only then renames the checked copy into place.
#include <stdexcept>
#include <string>

class ERestoreFailed : public std::runtime_error {
public:
    ERestoreFailed(int status, const std::string& what) : std::runtime_error(what), FStatus(status) {}
    int Status() const { return FStatus; } // the exit status (TExitStatus)

private:
    int FStatus;
};

// The serving server's mark on its database: a shared lock on the file, held while it lives.
// flock() locks are apart from SQLite's own record locks, so they never get in its way.
class TDatabaseInUse {
public:
    explicit TDatabaseInUse(const std::string& path);
    ~TDatabaseInUse();
    TDatabaseInUse(const TDatabaseInUse&) = delete;
    TDatabaseInUse& operator=(const TDatabaseInUse&) = delete;

private:
    int FFd = -1;
};

struct TRestoreResult {
    bool Replaced = false; // an earlier database was moved aside to PATH.before-restore
};

// Checks the backup (sound, and of this server's schema or an older one), refuses while a server
// holds the database, replaces it as above (keeping the old file's owner and mode), and checks the
// result. Throws ERestoreFailed; the database is untouched unless the replacing itself began.
TRestoreResult RestoreDatabase(const std::string& backupPath, const std::string& databasePath);
