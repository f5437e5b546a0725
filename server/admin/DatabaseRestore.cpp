/*
 * Puts a checked backup in the database's place, doing what is likely to fail before the live file
 * is touched. RestoreDatabase checks the backup, takes the lock, writes and checks a copy beside
 * the target, and only then lets MoveAside and Rename change names; a last check reads the result.
 * Failures leave through Fail as ERestoreFailed with an exit status, while scoped objects release
 * the lock and delete the unfinished copy. TDatabaseInUse takes the shared side of the flock whose
 * exclusive side the restore asks for.
 */
#include "server/admin/DatabaseRestore.h"

#include "server/admin/DatabaseCheck.h"
#include "server/admin/ExitStatus.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>

namespace fs = std::filesystem;

namespace {

[[noreturn]] void Fail(int status, const std::string& what) {
    throw ERestoreFailed(status, what);
}

std::string Errno() {
    return std::strerror(errno);
}

// Owns one descriptor; a negative one from a failed open is allowed and not closed. It cannot be
// copied, as two owners would close the same number twice. For the restore's lock, closing is also
// what releases it.
class TFd {
public:
    explicit TFd(int fd) : FFd(fd) {}
    ~TFd() {
        if (FFd >= 0)
            ::close(FFd);
    }
    TFd(const TFd&) = delete;
    TFd& operator=(const TFd&) = delete;
    int Get() const { return FFd; }

private:
    int FFd;
};

// An older schema will do because the server migrates it at its next start; a newer one it could
// not serve.
bool Usable(TCheckStatus status) {
    return status == TCheckStatus::Sound || status == TCheckStatus::SchemaOlder;
}

// Called only for a status that Usable turned down, so the default stands for CannotOpen.
int StatusFor(TCheckStatus status) {
    switch (status) {
    case TCheckStatus::Damaged:
        return kExitDamaged;
    case TCheckStatus::SchemaNewer:
        return kExitSchemaNewer;
    default:
        return kExitFailed;
    }
}

std::string Faults(const TCheckReport& report) {
    std::string text;
    for (const std::string& line : report.Lines())
        text += (text.empty() ? "" : "; ") + line;
    return text;
}

// Writes from the current position of to, which stays the caller's to close.
void CopyFileContents(const std::string& from, int to) {
    const TFd in(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.Get() < 0)
        Fail(kExitFailed, "cannot read the backup " + from + ": " + Errno());
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::read(in.Get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            Fail(kExitFailed, "cannot read the backup " + from + ": " + Errno());
        if (got == 0)
            break;
        // write may take less than asked: of 65536 bytes it may take 40000, and the next round
        // offers the other 25536 from offset 40000.
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::write(to, buffer + done, static_cast<std::size_t>(got - done));
            if (put < 0 && errno == EINTR)
                continue;
            if (put < 0)
                Fail(kExitFailed, "cannot write the restored copy: " + Errno());
            done += put;
        }
    }
    // The contents must be on disk before the later rename, or a power loss could leave the
    // database's name on an incomplete file.
    if (::fsync(to) != 0)
        Fail(kExitFailed, "cannot flush the restored copy to disk: " + Errno());
}

// A copy kept in the rollback journal's mode is one file: nothing of it lies in a -wal.
void MakeSingleFile(const std::string& path) {
    sqlite3* handle = nullptr;
    // The copy carries the backup's journal mode in its header. Leaving write-ahead mode needs a
    // writable connection, and is done while the file still has its temporary name.
    const int opened = sqlite3_open_v2(path.c_str(), &handle, SQLITE_OPEN_READWRITE, nullptr);
    const std::unique_ptr<sqlite3, int (*)(sqlite3*)> db(handle, sqlite3_close_v2);
    char* error = nullptr;
    if (opened != SQLITE_OK ||
        sqlite3_exec(handle, "PRAGMA journal_mode = DELETE", nullptr, nullptr, &error) != SQLITE_OK) {
        // error stays null when the opening itself failed; the message then comes from the handle,
        // if there is one.
        const std::string why = error ? error : (handle ? sqlite3_errmsg(handle) : "no memory");
        sqlite3_free(error);
        Fail(kExitFailed, "cannot prepare the restored copy: " + why);
    }
}

void Rename(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    fs::rename(from, to, ec);
    if (ec)
        Fail(kExitFailed, "cannot rename " + from.string() + " to " + to.string() + ": " + ec.message());
}

// A file that is not there is no error, so callers remove without asking first.
void Remove(const fs::path& path) {
    std::error_code ec;
    fs::remove(path, ec);
    if (ec)
        Fail(kExitFailed, "cannot remove " + path.string() + ": " + ec.message());
}

// Looks at the name itself, so a symbolic link with a missing target counts as present. A name
// that cannot be examined counts as absent.
bool Exists(const fs::path& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

// Moves the database with its -wal and -journal to aside (and drops its -shm), so the replaced
// state is kept whole and no old log can meet the restored file.
void MoveAside(const std::string& database, const std::string& aside) {
    const bool present = Exists(database);
    if (present) {
        for (const char* suffix : {"-wal", "-shm", "-journal"})
            Remove(aside + suffix); // an earlier restore's: it must not pair with this one
        // The database goes first and its logs follow. If the restore is cut off in between, the
        // next run finds a -wal without a database and an aside file without a log, and the loop
        // below brings the two together.
        Rename(database, aside);
    }
    for (const char* suffix : {"-wal", "-journal"}) {
        const std::string log = database + suffix;
        if (!Exists(log))
            continue;
        // Without the database, a log left by an interrupted restore still belongs to the file
        // moved aside then, unless that one has a log already.
        if (present || (Exists(aside) && !Exists(aside + suffix)))
            Rename(log, aside + suffix);
        else
            Remove(log);
    }
    // The -shm is only an index of the -wal, which SQLite rebuilds, so it is not worth keeping.
    Remove(database + "-shm");
}

// A rename is an entry in the folder, so the folder has to be flushed for the new names to outlast
// a power loss.
void SyncFolder(const fs::path& folder) {
    const TFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.Get() < 0 || ::fsync(fd.Get()) != 0)
        Fail(kExitFailed, "cannot flush " + folder.string() + " to disk: " + Errno());
}

} // namespace

TDatabaseInUse::TDatabaseInUse(const std::string& path) {
    FFd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (FFd < 0)
        return; // SQLite itself says what is wrong with the file
    // LOCK_NB fails at once where a plain lock would wait. The destructor does not run for a
    // constructor that throws, so the descriptor is closed by hand.
    if (::flock(FFd, LOCK_SH | LOCK_NB) != 0) {
        ::close(FFd);
        FFd = -1;
        throw std::runtime_error("a restore of " + path + " is under way; start the server once it ended");
    }
}

TDatabaseInUse::~TDatabaseInUse() {
    if (FFd >= 0)
        ::close(FFd);
}

TRestoreResult RestoreDatabase(const std::string& backupPath, const std::string& databasePath) {
    std::error_code ec;
    // Compares the files, not the spelling of the paths, so a link to the database is caught too.
    // If the comparison fails, as for a missing backup, the check that follows reports it.
    if (Exists(databasePath) && fs::equivalent(backupPath, databasePath, ec))
        Fail(kExitUsage, "the backup " + backupPath + " is the database itself");
    const TCheckReport backup = CheckDatabase(backupPath);
    if (!Usable(backup.Status))
        Fail(StatusFor(backup.Status),
             "the backup " + backupPath + " is not restored, the database is unchanged: " + Faults(backup));

    // A bare name such as clinic.db has an empty parent path; made absolute, it gives a real
    // folder to write in and flush.
    const fs::path target = fs::absolute(databasePath);
    const fs::path folder = target.parent_path();
    if (!fs::is_directory(folder, ec))
        Fail(kExitFailed, "there is no folder " + folder.string() + " for the database");

    // Held until the end: a server starting meanwhile waits for the restore to end.
    struct stat old {};
    const TFd lock(::open(target.c_str(), O_RDONLY | O_CLOEXEC));
    if (lock.Get() >= 0) {
        if (::flock(lock.Get(), LOCK_EX | LOCK_NB) != 0)
            Fail(kExitFailed, "a server is using " + databasePath +
                                  "; the database is unchanged. Stop it first (systemctl stop "
                                  "tavrel-server), then restore");
        ::fstat(lock.Get(), &old);
    }

    // Made in the target's folder so that the final rename stays within one file system. mkostemp
    // writes the chosen name into the string itself.
    std::string partial = target.string() + ".restore-XXXXXX";
    const int fd = mkostemp(partial.data(), O_CLOEXEC); // mode 0600
    if (fd < 0)
        Fail(kExitFailed, "cannot create the restored copy beside " + databasePath + ": " + Errno());
    // Clears up on every throw from here on, with the side files SQLite may have made. An empty
    // Path turns it off.
    struct TRemovePartial {
        std::string Path;
        ~TRemovePartial() {
            if (Path.empty())
                return;
            std::error_code ignored;
            for (const char* suffix : {"", "-journal", "-wal", "-shm"})
                fs::remove(Path + suffix, ignored);
        }
    } cleanup{partial};
    {
        // The block closes this descriptor before SQLite opens the copy, since closing any
        // descriptor of a file drops the process's record locks on it.
        const TFd copy(fd);
        CopyFileContents(backupPath, copy.Get());
        // The server's user must go on reading the file a root restore wrote: it gets the old
        // file's owner and mode, or where there was none the folder's owner and 0640.
        if (lock.Get() < 0 && ::stat(folder.c_str(), &old) == 0)
            old.st_mode = 0640;
        // Only root may give a file away; another user already owns the copy. The mask below takes
        // away the access of others: 0644 & 0660 is 0640.
        if (geteuid() == 0 && ::fchown(copy.Get(), old.st_uid, old.st_gid) != 0)
            Fail(kExitFailed, "cannot give the restored copy its owner: " + Errno());
        ::fchmod(copy.Get(), old.st_mode & 0660);
    }
    MakeSingleFile(partial);
    const TCheckReport copied = CheckDatabase(partial);
    if (!Usable(copied.Status))
        Fail(StatusFor(copied.Status), "the copy of the backup failed its check, the database is "
                                       "unchanged: " +
                                           Faults(copied));

    TRestoreResult result;
    // Asked before MoveAside, which leaves nothing under this name.
    result.Replaced = Exists(target);
    MoveAside(target.string(), target.string() + ".before-restore");
    Rename(partial, target);
    // The copy is now the database, so the cleanup must no longer act.
    cleanup.Path.clear();
    SyncFolder(folder);

    // The names have changed by now, so a failure here no longer says that the database is
    // unchanged; the replaced one lies under .before-restore.
    const TCheckReport restored = CheckDatabase(target.string());
    if (!Usable(restored.Status))
        Fail(StatusFor(restored.Status), "the restored database failed its check: " + Faults(restored));
    return result;
}
