/*
 * Runs the one-off maintenance commands and turns their outcome into printed lines and the
 * process's exit status. The work is done by the backup, check, restore and schema code; these
 * functions choose the wording, send refusals to stderr and map the expected exceptions to a
 * status. The check prints its faults on stdout, as they are its result.
 */
#include "server/admin/MaintenanceCommands.h"

#include "server/admin/DatabaseBackup.h"
#include "server/admin/DatabaseCheck.h"
#include "server/admin/DatabaseRestore.h"
#include "server/admin/ExitStatus.h"
#include "server/store/Database.h"
#include "server/store/Schema.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>

// Only EBackupFailed is turned into a status; another exception passes on to the caller.
int RunBackupCommand(const std::string& databasePath, const std::string& file) {
    try {
        const TBackupResult result = BackupDatabase(databasePath, file);
        std::printf("backup of %s written to %s (%lld pages)\n", databasePath.c_str(), file.c_str(),
                    static_cast<long long>(result.Pages));
        return 0;
    } catch (const EBackupFailed& e) {
        std::fprintf(stderr, "tavrel-server: no backup written: %s\n", e.what());
        return 1;
    }
}

int RunCheckCommand(const std::string& databasePath) {
    const TCheckReport report = CheckDatabase(databasePath);
    std::printf("check of %s\n", databasePath.c_str());
    for (const std::string& line : report.Lines())
        std::printf("%s\n", line.c_str());
    // The enumerator's value is the exit status, so renumbering TCheckStatus changes what scripts
    // see. An older schema gives 4, not 0, though the database is sound.
    return static_cast<int>(report.Status);
}

int RunInitCommand(const std::string& databasePath) {
    // Created exclusively: an existing file, whatever it holds, is never taken over.
    const int fd = ::open(databasePath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0640);
    if (fd < 0) {
        if (errno == EEXIST)
            std::fprintf(stderr, "tavrel-server: %s is there already; nothing was changed\n",
                         databasePath.c_str());
        else
            std::fprintf(stderr, "tavrel-server: cannot create %s: %s\n", databasePath.c_str(),
                         std::strerror(errno));
        return kExitFailed;
    }
    ::close(fd);
    // MigrateSchema fills the empty file just created. If it throws, db is closed before the
    // handler runs, and the handler deletes the file; left there, it would make the next attempt
    // stop at EEXIST.
    try {
        TDatabase db(databasePath);
        MigrateSchema(db);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tavrel-server: the database %s was not made: %s\n", databasePath.c_str(),
                     e.what());
        ::unlink(databasePath.c_str());
        return kExitFailed;
    }
    std::printf("new empty database %s made\n", databasePath.c_str());
    return kExitDone;
}

int RunRestoreCommand(const std::string& databasePath, const std::string& backup) {
    try {
        const TRestoreResult result = RestoreDatabase(backup, databasePath);
        std::printf("%s restored from %s and checked: sound\n", databasePath.c_str(), backup.c_str());
        if (result.Replaced)
            std::printf("the replaced database is kept as %s.before-restore\n", databasePath.c_str());
        return kExitDone;
    } catch (const ERestoreFailed& e) {
        std::fprintf(stderr, "tavrel-server: %s\n", e.what());
        // The status tells the cases apart: a damaged backup gives 3, one with a newer schema 5,
        // the database named as its own backup 2.
        return e.Status();
    }
}
