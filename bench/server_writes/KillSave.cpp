// tavrel-bench-kill-save: kills the server with SIGKILL in the middle of a stream of visit saves
// ("KDTV1 COMPTEST") from several sessions, restarts it on the same database, and checks that the
// database is sound, that every save the server had answered is there, and that no save is there
// in part. Prints the figures; exits 1 when anything was lost or half-written.
//
//     tavrel-bench-kill-save [--sessions N] [--rounds N] [--saves N] [--keep DIR] [--server PATH]
#include "bench/server_writes/KillSaveCheck.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

namespace {

int Option(int argc, char** argv, const char* name, int fallback) {
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], name) == 0)
            return std::atoi(argv[i + 1]);
    return fallback;
}

} // namespace

int main(int argc, char** argv) {
    TKillSaveOptions options;
    options.Sessions = Option(argc, argv, "--sessions", options.Sessions);
    options.Rounds = Option(argc, argv, "--rounds", options.Rounds);
    options.Saves = Option(argc, argv, "--saves", options.Saves);
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--keep") == 0)
            options.Directory = argv[i + 1];
        if (std::strcmp(argv[i], "--server") == 0)
            options.Server = argv[i + 1];
    }
    try {
        const TKillSaveResult result = RunKillSaveCheck(options);
        if (!result.Ok)
            std::fprintf(stderr, "FAILED: %s\n", result.Problem.c_str());
        return result.Ok ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
}
