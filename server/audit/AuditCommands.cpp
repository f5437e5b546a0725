/*
 * Runs the two audit commands from the command line, turning every outcome into exit status 0 or
 * 1. Both first require an existing database file, then open it and leave the work to PrintAudit
 * or ApplyAuditRetention. Exceptions end as one line on stderr.
 */
#include "server/audit/AuditCommands.h"

#include "server/store/Database.h"
#include "server/store/Schema.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>

namespace {

bool Exists(const std::string& path) {
    std::error_code ec;
    // A directory or an unreadable path counts as absent too.
    if (std::filesystem::is_regular_file(path, ec))
        return true;
    std::fprintf(stderr, "tavrel-server: there is no database %s\n", path.c_str());
    return false;
}

} // namespace

int RunAuditCommand(const std::string& databasePath, const TAuditFilter& filter) {
    if (!Exists(databasePath))
        return 1;
    try {
        RefuseNewerSchemaUnchanged(databasePath);
        TDatabase db(databasePath);
        // This command does not migrate the schema, so the table may be absent and the report's
        // SELECT would then fail.
        if (db.QueryText("SELECT name FROM sqlite_master WHERE name = 'access_audit'").empty()) {
            std::fprintf(stderr, "tavrel-server: %s holds no access audit yet: start the server on it once\n",
                         databasePath.c_str());
            return 1;
        }
        PrintAudit(db, filter, std::cout);
        std::cout.flush();
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tavrel-server: %s\n", e.what());
        return 1;
    }
}

int RunRetentionCommand(const std::string& databasePath, int keepDays) {
    if (!Exists(databasePath))
        return 1;
    // Settled before the database is opened, so keeping everything changes nothing in it.
    if (keepDays <= 0) {
        std::printf("audit retention: every row is kept (--audit-keep-days is 0)\n");
        return 0;
    }
    try {
        RefuseNewerSchemaUnchanged(databasePath);
        TDatabase db(databasePath);
        // The retention needs access_audit and audit_purge, which an older database may not have
        // yet.
        MigrateSchema(db);
        const std::size_t deleted = ApplyAuditRetention(db, keepDays, std::chrono::system_clock::now());
        std::printf("audit retention: %zu rows older than %d days deleted\n", deleted, keepDays);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tavrel-server: %s\n", e.what());
        return 1;
    }
}
