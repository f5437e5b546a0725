/*
 * Carries out the two maintenance commands and turns each outcome into an exit status: the backup
 * learns of a failure by catching EBackupFailed, while the check reads its result from the report.
 */
#include "server/admin/MaintenanceCommands.h"

#include "server/admin/DatabaseBackup.h"
#include "server/admin/DatabaseCheck.h"

#include <cstdio>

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
    // The enumerators are numbered as exit statuses, so a plain cast is enough: Damaged makes the
    // program return 3.
    return static_cast<int>(report.Status);
}
