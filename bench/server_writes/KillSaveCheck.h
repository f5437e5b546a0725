#pragma once
// The kill-and-restart check of the visit saves, shared by the bench program (large counts, by
// hand) and the test suite (small counts):
//
//     TKillSaveOptions options;
//     options.Server = "build/bin/tavrel-server";
//     const TKillSaveResult result = RunKillSaveCheck(options); // result.Ok: nothing lost or partial
#include <cstddef>
#include <cstdio>
#include <string>

struct TKillSaveOptions {
    int Sessions = 4;
    int Rounds = 3;
    int Saves = 120;            // answered saves before each kill, plus a random part of up to half as many
    std::string Server;         // the tavrel-server executable; empty: a forked child runs the server library
    std::string Directory;      // where the database is kept; empty: a fresh temporary folder, removed after
    std::FILE* Report = stdout; // the figures, one line per round
};

struct TKillSaveResult {
    bool Ok = false; // every round: database sound, restarted server answers, nothing lost or partial
    std::size_t Answered = 0;
    std::size_t Lost = 0;
    std::size_t Partial = 0;
    int RoundsRun = 0;
    std::string Problem; // the first fault seen, for the report
};

// Throws std::runtime_error when a server cannot be started at all.
TKillSaveResult RunKillSaveCheck(const TKillSaveOptions& options);
