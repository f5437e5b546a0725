// tavrel-server: the reference clinical server.
//   tavrel-server --db PATH [--listen ADDR] [--port N] [--demo] [--threads N] [--required-version V]
#include "server/Server.h"
#include "server/demo/DemoData.h"
#include "server/store/Database.h"
#include "server/store/Schema.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

namespace {

int Usage(const char* message) {
    std::fprintf(stderr, "%s\nusage: tavrel-server --db PATH [--listen ADDR] [--port N] [--demo] [--threads N] "
                         "[--required-version V]\n", message);
    return 2;
}

bool ParsePort(const std::string& text, unsigned short& port) {
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || value < 0 || value > 65535)
        return false;
    port = static_cast<unsigned short>(value);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    TServerSettings settings;
    bool demo = false;
    std::string requiredVersion;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto next = [&](std::string& out) {
            if (i + 1 >= argc)
                return false;
            out = argv[++i];
            return true;
        };
        std::string value;
        if (arg == "--db" && next(value)) {
            settings.DatabasePath = value;
        } else if (arg == "--listen" && next(value)) {
            settings.ListenAddress = value;
        } else if (arg == "--port" && next(value)) {
            if (!ParsePort(value, settings.Port))
                return Usage("--port needs a number from 0 to 65535");
        } else if (arg == "--threads" && next(value)) {
            settings.Threads = std::atoi(value.c_str());
            if (settings.Threads < 1 || settings.Threads > 256)
                return Usage("--threads needs a number from 1 to 256");
        } else if (arg == "--required-version" && next(value)) {
            requiredVersion = value;
        } else if (arg == "--demo") {
            demo = true;
        } else {
            return Usage(("unknown or incomplete argument: " + arg).c_str());
        }
    }
    if (settings.DatabasePath.empty())
        return Usage("--db PATH is required");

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
            if (demo) {
                if (db.QueryInt("SELECT COUNT(*) FROM users", 0) == 0 &&
                    db.QueryInt("SELECT COUNT(*) FROM patients", 0) == 0)
                    LoadDemoData(db, THashCost{settings.HashOpsLimit, settings.HashMemLimit},
                                 std::chrono::system_clock::now());
                else
                    std::fprintf(stderr, "--demo: the database already holds data; the demo set was not loaded\n");
            }
            if (!requiredVersion.empty()) {
                TStatement st = db.Prepare(
                    "INSERT INTO settings(key, value) VALUES('required_client_version', ?) "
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
