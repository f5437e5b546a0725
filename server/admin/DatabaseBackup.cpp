/*
 * Copies a live SQLite database into a temporary file beside the target and gives it the target's
 * name only when it has proved whole. BackupDatabase first refuses unsuitable paths, then copies,
 * checks the copy, closes it, flushes it and renames it. A failure at any step is thrown as
 * EBackupFailed, and the owning objects close the connections and remove the temporary file on the
 * way out.
 */
#include "server/admin/DatabaseBackup.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>

namespace fs = std::filesystem;

namespace {

// How long a step may wait for a database that is briefly busy (a checkpoint, a recovery).
constexpr int kBusyRetries = 200;
// With 200 retries the pauses add up to about 10 seconds, close to the busy timeout set in Open.
constexpr int kBusyPauseMs = 50;

struct TCloseDatabase {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using TConnection = std::unique_ptr<sqlite3, TCloseDatabase>;

[[noreturn]] void Fail(const std::string& what) {
    throw EBackupFailed(what);
}

std::string Message(sqlite3* db) {
    return db ? sqlite3_errmsg(db) : "no memory";
}

TConnection Open(const std::string& path, int flags) {
    sqlite3* handle = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &handle, flags, nullptr);
    // SQLite usually hands back a handle even when opening fails, and it must be closed too.
    // Taking ownership before the test does that when Fail throws.
    TConnection db(handle);
    if (rc != SQLITE_OK)
        Fail("cannot open " + path + ": " + Message(handle));
    sqlite3_extended_result_codes(handle, 1);
    sqlite3_busy_timeout(handle, 10000);
    return db;
}

void Exec(sqlite3* db, const char* sql, const std::string& what) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        // The message is copied first because SQLite allocated it and it has to be freed before
        // Fail throws.
        const std::string message = error ? error : Message(db);
        sqlite3_free(error);
        Fail(what + ": " + message);
    }
}

// Gives the first column of the first row. No row and a NULL both come back as an empty text,
// which the schema_version test relies on; an SQL error throws.
std::string FirstText(sqlite3* db, const char* sql, const std::string& what) {
    sqlite3_stmt* stmt = nullptr;
    std::string text;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
        const auto* value = sqlite3_column_text(stmt, 0);
        // Copied now, because the column's memory belongs to the statement and goes with
        // sqlite3_finalize.
        text = value ? reinterpret_cast<const char*>(value) : "";
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        Fail(what + ": " + Message(db));
    return text;
}

// True when both names reach the same file, or the backup would land on one of the database's
// own -wal / -shm files.
bool SameFile(const fs::path& database, const fs::path& file) {
    std::error_code ec;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        const fs::path own = database.string() + suffix;
        // This finds hard links and symbolic links to one file, but needs both files to exist. The
        // comparison of resolved paths below covers names not yet on disk, such as
        // "/d/x/../a.db-wal" against "/d/a.db-wal".
        if (fs::exists(own, ec) && fs::exists(file, ec) && fs::equivalent(own, file, ec))
            return true;
        if (fs::weakly_canonical(own, ec) == fs::weakly_canonical(file, ec))
            return true;
    }
    return false;
}

// Used for a file and for a folder alike; the caller's flags make the difference. The reason is
// saved before close, which may change errno.
void SyncPath(const fs::path& path, int flags, const std::string& what) {
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) {
        const std::string reason = std::strerror(errno);
        if (fd >= 0)
            ::close(fd);
        Fail(what + ": " + reason);
    }
    ::close(fd);
}

// The temporary copy beside the final file, removed unless it was renamed into place.
class TPartialCopy {
public:
    // The template lies in the target's own folder so that the later rename stays within one file
    // system. mkostemp replaces the X's in pattern itself, which is why the path is taken from it
    // afterwards.
    explicit TPartialCopy(const fs::path& file) {
        std::string pattern = file.string() + ".partial-XXXXXX";
        // mkstemp creates the file with mode 0600: patient records are for the owner only.
        const int fd = mkostemp(pattern.data(), O_CLOEXEC);
        if (fd < 0)
            Fail("cannot create the backup beside " + file.string() + ": " + std::strerror(errno));
        ::close(fd);
        FPath = pattern;
    }
    ~TPartialCopy() {
        if (!FPath.empty()) {
            // Errors are ignored here: the destructor may run while another exception is on its
            // way, and a second one would end the program.
            std::error_code ec;
            fs::remove(FPath, ec);
            fs::remove(FPath.string() + "-journal", ec);
        }
    }
    // A copied object would remove the same file a second time, perhaps while it is still in use.
    TPartialCopy(const TPartialCopy&) = delete;
    TPartialCopy& operator=(const TPartialCopy&) = delete;

    const fs::path& Path() const { return FPath; }
    void MoveTo(const fs::path& file) {
        std::error_code ec;
        fs::rename(FPath, file, ec);
        if (ec)
            Fail("cannot rename the backup to " + file.string() + ": " + ec.message());
        // An empty path tells the destructor that nothing is left to remove. If the rename fails,
        // the path stays set and the temporary file is deleted.
        FPath.clear();
    }

private:
    fs::path FPath;
};

} // namespace

TBackupResult BackupDatabase(const std::string& databasePath, const std::string& file) {
    if (file.empty())
        Fail("the backup file name is empty");
    // Made absolute so that parent_path below names a folder: for a plain "clinic.bak" it would be
    // empty.
    const fs::path target = fs::absolute(file);
    if (SameFile(databasePath, target))
        Fail("the backup file " + file + " is the database itself");
    std::error_code ec;
    if (fs::is_directory(target, ec))
        Fail("the backup file " + file + " is a folder; name the file to write");
    if (!fs::exists(databasePath, ec))
        Fail("there is no database at " + databasePath);

    TConnection source = Open(databasePath, SQLITE_OPEN_READONLY);
    if (FirstText(source.get(),
                  "SELECT name FROM sqlite_schema WHERE type = 'table' AND name = 'schema_version'",
                  "cannot read " + databasePath)
            .empty())
        Fail(databasePath + " is not a Tavrel database (it has no schema_version table)");

    TPartialCopy partial(target);
    TBackupResult result;
    {
        // The file already exists, empty, and SQLite takes an empty file as a new database, so no
        // create flag is needed. The block closes this connection before the file is flushed and
        // renamed.
        TConnection copy = Open(partial.Path().string(), SQLITE_OPEN_READWRITE);
        Exec(copy.get(), "PRAGMA synchronous = FULL", "cannot prepare the backup");
        sqlite3_backup* backup = sqlite3_backup_init(copy.get(), "main", source.get(), "main");
        if (!backup)
            Fail("cannot start the backup: " + Message(copy.get()));
        // One step copies every page inside one read of the source: a snapshot, while the
        // server's writers go on in the write-ahead log.
        int rc = SQLITE_OK;
        for (int attempt = 0; attempt <= kBusyRetries; ++attempt) {
            rc = sqlite3_backup_step(backup, -1);
            if (rc != SQLITE_BUSY && rc != SQLITE_LOCKED)
                break;
            sqlite3_sleep(kBusyPauseMs);
        }
        // Read before sqlite3_backup_finish, which frees the backup object. Finish runs before
        // either result is tested, so a failed copy releases it too.
        result.Pages = sqlite3_backup_pagecount(backup);
        const int finished = sqlite3_backup_finish(backup);
        // A complete copy ends with SQLITE_DONE; SQLITE_OK would mean that pages remain.
        if (rc != SQLITE_DONE)
            Fail("the backup did not complete: " + std::string(sqlite3_errstr(rc)));
        if (finished != SQLITE_OK)
            Fail("the backup did not complete: " + Message(copy.get()));
        // The copy keeps the source's write-ahead mode; a rollback journal makes it one file.
        Exec(copy.get(), "PRAGMA journal_mode = DELETE", "cannot finish the backup");
        const std::string integrity =
            FirstText(copy.get(), "PRAGMA integrity_check(1)", "cannot check the backup");
        if (integrity != "ok")
            Fail("the backup copy failed its integrity check: " + integrity);
    }
    // The contents go to disk before the rename. Otherwise a power cut could leave the final name
    // on a file whose pages were never written.
    SyncPath(partial.Path(), O_RDONLY, "cannot flush the backup to disk");
    partial.MoveTo(target);
    // The rename is an entry in the folder and needs its own flush. If this one fails the call
    // throws, although the complete copy already stands under its final name.
    SyncPath(target.parent_path(), O_RDONLY | O_DIRECTORY, "cannot flush the backup folder to disk");
    return result;
}
