// tavrel-server: the reference clinical server.
//
//   tavrel-server --db PATH [--listen ADDR] [--port N] [--demo] [--threads N]
//                 [--max-request BYTES] [--idle-minutes N] [--hash-ops N] [--hash-mem-kib N]
//                 [--required-version V]
//   tavrel-server --db PATH --add-user "LAST,FIRST" [--keys KEY,KEY...]
//       reads the access, verify and signature codes from standard input, one per line.
//   tavrel-server --db PATH --backup FILE      a consistent copy while the server serves
//   tavrel-server --db PATH --check            integrity and schema version; the exit status tells
#include "server/Server.h"
#include "server/admin/AdminCommands.h"
#include "server/admin/MaintenanceCommands.h"
#include "server/demo/DemoData.h"
#include "server/store/Database.h"
#include "server/store/Schema.h"

#include <malloc.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>

namespace {

int Usage(const std::string& message) {
    std::fprintf(
        stderr,
        "%s\nusage: tavrel-server --db PATH [--listen ADDR] [--port N] [--demo] [--threads N]\n"
        "                     [--max-request BYTES] [--idle-minutes N] [--hash-ops N] [--hash-mem-kib N]\n"
        "                     [--required-version V]\n"
        "       tavrel-server --db PATH --add-user LAST,FIRST [--keys KEY,KEY...]   (codes on stdin)\n"
        "       tavrel-server --db PATH --backup FILE\n"
        "       tavrel-server --db PATH --check\n",
        message.c_str());
    return 2;
}

bool ParseNumber(const std::string& text, long long low, long long high, long long& out) {
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || value < low || value > high)
        return false;
    out = value;
    return true;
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

} // namespace

int main(int argc, char** argv) {
    TServerSettings settings;
    bool demo = false, check = false;
    std::string requiredVersion, addUser, keys, backupFile;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        std::string value;
        auto next = [&] {
            if (i + 1 >= argc)
                return false;
            value = argv[++i];
            return true;
        };
        long long n = 0;
        if (arg == "--demo") {
            demo = true;
        } else if (arg == "--db" && next()) {
            settings.DatabasePath = value;
        } else if (arg == "--listen" && next()) {
            settings.ListenAddress = value;
        } else if (arg == "--port" && next()) {
            if (!ParseNumber(value, 0, 65535, n))
                return Usage("--port needs a number from 0 to 65535");
            settings.Port = static_cast<unsigned short>(n);
        } else if (arg == "--threads" && next()) {
            if (!ParseNumber(value, 1, 256, n))
                return Usage("--threads needs a number from 1 to 256");
            settings.Threads = static_cast<int>(n);
        } else if (arg == "--max-request" && next()) {
            if (!ParseNumber(value, 1024, 1LL << 30, n))
                return Usage("--max-request needs a number of bytes from 1024 to 1073741824");
            settings.MaxRequestBytes = static_cast<std::size_t>(n);
        } else if (arg == "--idle-minutes" && next()) {
            if (!ParseNumber(value, 1, 24 * 60, n))
                return Usage("--idle-minutes needs a number from 1 to 1440");
            settings.IdleLimit = std::chrono::minutes(n);
        } else if (arg == "--hash-ops" && next()) {
            if (!ParseNumber(value, 1, 20, n))
                return Usage("--hash-ops needs a number from 1 to 20");
            settings.HashOpsLimit = static_cast<unsigned long long>(n);
        } else if (arg == "--hash-mem-kib" && next()) {
            if (!ParseNumber(value, 8, 1024 * 1024, n))
                return Usage("--hash-mem-kib needs a number from 8 to 1048576");
            settings.HashMemLimit = static_cast<std::size_t>(n) * 1024u;
        } else if (arg == "--required-version" && next()) {
            requiredVersion = value;
        } else if (arg == "--add-user" && next()) {
            addUser = value;
        } else if (arg == "--keys" && next()) {
            keys = value;
        } else if (arg == "--backup" && next()) {
            backupFile = value;
        } else if (arg == "--check") {
            check = true;
        } else {
            return Usage("unknown or incomplete argument: " + arg);
        }
    }
    if (settings.DatabasePath.empty())
        return Usage("--db PATH is required");
    // Both read the database as it is: they run before anything could create or migrate it.
    if (check || !backupFile.empty()) {
        if ((check && !backupFile.empty()) || demo || !addUser.empty() || !requiredVersion.empty())
            return Usage("--backup and --check take only --db");
        return check ? RunCheckCommand(settings.DatabasePath)
                     : RunBackupCommand(settings.DatabasePath, backupFile);
    }
    const THashCost cost{settings.HashOpsLimit, settings.HashMemLimit};
    // The code hashes take megabytes at a time: keep such blocks mapped separately, so they go back
    // to the system when freed instead of staying in a worker's heap.
    mallopt(M_MMAP_THRESHOLD, 1024 * 1024);

    // The worker threads inherit this mask, so only the wait below sees the stop signals.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    try {
        {
            TDatabase db(settings.DatabasePath);
            MigrateSchema(db);
            if (!addUser.empty())
                return AddUserCommand(db, addUser, keys, cost);
            if (demo) {
                if (db.QueryInt("SELECT COUNT(*) FROM users", 0) == 0 &&
                    db.QueryInt("SELECT COUNT(*) FROM patients", 0) == 0)
                    LoadDemoData(db, cost, std::chrono::system_clock::now());
                else
                    std::fprintf(stderr,
                                 "--demo: the database already holds data; the demo set was not loaded\n");
            }
            if (!requiredVersion.empty()) {
                TStatement st =
                    db.Prepare("INSERT INTO settings(key, value) VALUES('required_client_version', ?) "
                               "ON CONFLICT(key) DO UPDATE SET value = excluded.value");
                st.Bind(1, requiredVersion);
                st.Run();
            }
        }
        TServer server(settings);
        server.Start();
        std::cout << "listening on " << server.ListenText() << std::endl;

        int received = 0;
        sigwait(&stopSignals, &received);
        server.Stop();
        server.Wait();
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tavrel-server: %s\n", e.what());
        return 1;
    }
}
