// tavrel-server: the reference clinical server.
//
//   tavrel-server --db PATH [--listen ADDR] [--port N] [--demo] [--threads N]
//                 [--max-request BYTES] [--idle-minutes N] [--hash-ops N] [--hash-mem-kib N]
//                 [--required-version V] [--shutdown-seconds N]
//                 [--tls-certificate PEM --tls-key PEM | --plaintext]
//   tavrel-server --db PATH --add-user "LAST,FIRST" [--keys KEY,KEY...]
//       reads the access, verify and signature codes from standard input, one per line.
//   tavrel-server --db PATH --backup FILE      a consistent copy while the server serves
//   tavrel-server --db PATH --check            integrity and schema version; the exit status tells
//   tavrel-server --db PATH --init             a new empty database
//   tavrel-server --db PATH --restore BACKUP   the backup in place of the database
//   tavrel-server --help | --version
#include "server/Log.h"
#include "server/Server.h"
#include "server/ServerOptions.h"
#include "server/admin/AdminCommands.h"
#include "server/admin/DatabaseRestore.h"
#include "server/admin/ExitStatus.h"
#include "server/admin/MaintenanceCommands.h"
#include "server/admin/StartupCheck.h"
#include "server/audit/AuditCommands.h"
#include "server/demo/DemoData.h"
#include "server/net/ListenPolicy.h"
#include "server/store/Database.h"
#include "server/store/Schema.h"

#include "version/BuildVersion.h"

#include <malloc.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

int Usage(const std::string& message) {
    std::fprintf(stderr, "%s\n%s", message.c_str(), ServerUsage().c_str());
    return kExitUsage;
}

// One line of standard input, not echoed when it comes from a terminal.
std::string ReadCode(const char* prompt) {
    const bool terminal = isatty(STDIN_FILENO);
    termios saved{};
    if (terminal) {
        std::fprintf(stderr, "%s", prompt);
        tcgetattr(STDIN_FILENO, &saved);
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    std::string line;
    std::getline(std::cin, line);
    if (terminal) {
        tcsetattr(STDIN_FILENO, TCSANOW, &saved);
        std::fprintf(stderr, "\n");
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

int AddUserCommand(TDatabase& db, const std::string& name, const std::string& keys, const THashCost& cost) {
    TNewUser user;
    user.Name = name;
    std::stringstream list(keys);
    for (std::string key; std::getline(list, key, ',');)
        if (!key.empty())
            user.Keys.push_back(key);
    user.Access = ReadCode("access code: ");
    user.Verify = ReadCode("verify code (to be changed at the first sign-on): ");
    user.Signature = ReadCode("electronic signature code (empty for none): ");
    try {
        const std::int64_t id = AddUser(db, user, cost);
        std::printf("added user %lld\n", static_cast<long long>(id));
        return 0;
    } catch (const EAdminRefused& e) {
        std::fprintf(stderr, "tavrel-server: user not added: %s\n", e.what());
        return 1;
    }
}

void LoadDemoIfEmpty(TDatabase& db, const THashCost& cost) {
    if (db.QueryInt("SELECT COUNT(*) FROM users", 0) == 0 &&
        db.QueryInt("SELECT COUNT(*) FROM patients", 0) == 0)
        LoadDemoData(db, cost, std::chrono::system_clock::now());
    else
        std::fprintf(stderr, "--demo: the database already holds data; the demo set was not loaded\n");
}

void StoreRequiredVersion(TDatabase& db, const std::string& version) {
    TStatement st = db.Prepare("INSERT INTO settings(key, value) VALUES('required_client_version', ?) "
                               "ON CONFLICT(key) DO UPDATE SET value = excluded.value");
    st.Bind(1, version);
    st.Run();
}

// Serves until SIGINT or SIGTERM, then lets the calls in flight finish; SIGHUP re-reads what can
// be re-read and serves on.
int ServeUntilStopped(const TServerSettings& settings, const sigset_t& signals) {
    TServer server(settings);
    server.Start();
    std::cout << "listening on " << server.ListenText() << std::endl;
    int received = 0;
    while (sigwait(&signals, &received) == 0 && received == SIGHUP)
        server.Reload();
    LogLine(std::string("stopping on ") + (received == SIGINT ? "SIGINT" : "SIGTERM"));
    server.Stop();
    server.Wait();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const TServerOptionsResult parsed = ParseServerOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.Error.empty())
        return Usage(parsed.Error);
    const TServerOptions& options = parsed.Options;
    if (options.Help) {
        std::fputs(ServerUsage().c_str(), stdout);
        return kExitDone;
    }
    if (options.Version) {
        std::printf("tavrel-server %s\n", TavrelBuildVersion());
        return kExitDone;
    }
    if (options.Init)
        return RunInitCommand(options.Settings.DatabasePath);
    if (!options.RestoreFile.empty())
        return RunRestoreCommand(options.Settings.DatabasePath, options.RestoreFile);
    // Both read the database as it is: they run before anything could create or migrate it.
    if (options.Check)
        return RunCheckCommand(options.Settings.DatabasePath);
    if (!options.BackupFile.empty())
        return RunBackupCommand(options.Settings.DatabasePath, options.BackupFile);
    if (options.Audit)
        return RunAuditCommand(options.Settings.DatabasePath, options.AuditFilter);
    if (options.ApplyRetention)
        return RunRetentionCommand(options.Settings.DatabasePath, options.Settings.AuditRetentionDays);
    const THashCost cost{options.Settings.HashOpsLimit, options.Settings.HashMemLimit};
    // The code hashes take megabytes at a time: keep such blocks mapped separately, so they go back
    // to the system when freed instead of staying in a worker's heap.
    mallopt(M_MMAP_THRESHOLD, 1024 * 1024);

    // The worker threads inherit this mask, so only the wait in ServeUntilStopped sees the stop
    // signals; a SIGHUP before it (during a long migration) waits for it too, and never ends the
    // server.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    try {
        // A clear-text listener on the network, or half a certificate, is refused before the
        // database is made or touched.
        if (options.AddUser.empty()) {
            try {
                RefuseUnsafeListening(options.Settings);
            } catch (const std::runtime_error& e) {
                throw EStartRefused(kExitUsage, e.what());
            }
        }
        const std::string& path = options.Settings.DatabasePath;
        // --demo makes its database where there is none (the demo and the tests start so); every
        // other command serves or changes only a database that is there.
        if (!options.Demo)
            RefuseMissingDatabase(path);
        RefuseDamagedDatabase(path);
        RefuseNewerSchemaUnchanged(path);
        std::unique_ptr<TDatabaseInUse> inUse;
        {
            TDatabase db(path);
            inUse = std::make_unique<TDatabaseInUse>(path);
            MigrateSchema(db);
            if (!options.AddUser.empty())
                return AddUserCommand(db, options.AddUser, options.Keys, cost);
            if (options.Demo)
                LoadDemoIfEmpty(db, cost);
            if (!options.RequiredVersion.empty())
                StoreRequiredVersion(db, options.RequiredVersion);
        }
        return ServeUntilStopped(options.Settings, signals);
    } catch (const EStartRefused& e) {
        std::fprintf(stderr, "tavrel-server: %s\n", e.what());
        return e.Status();
    } catch (const ESchemaTooNew& e) {
        std::fprintf(stderr, "tavrel-server: %s\n", e.what());
        return kExitSchemaNewer;
    } catch (const std::exception& e) {
        // An error in the journal's terms, so `journalctl -p err` finds a start that failed.
        std::fprintf(stderr, "%stavrel-server: %s\n", std::getenv("JOURNAL_STREAM") ? "<3>" : "", e.what());
        return kExitFailed;
    }
}
