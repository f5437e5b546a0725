#pragma once
// The command line of tavrel-server, read into what the server and its one-off commands need.
//
//     const TServerOptionsResult parsed = ParseServerOptions({argv + 1, argv + argc});
//     if (!parsed.Error.empty()) { print parsed.Error and ServerUsage(); exit 2 }
//
// Each option is one row of a table in ServerOptions.cpp: a new option is a new row there.
#include "server/Settings.h"
#include "server/audit/AuditReport.h"

#include <string>
#include <vector>

struct TServerOptions {
    TServerSettings Settings;
    bool Demo = false;           // --demo: load the demo set into an empty database
    std::string RequiredVersion; // --required-version: stored for the clients' version check
    std::string AddUser;         // --add-user: add this user (codes on standard input) and stop
    std::string Keys;            // --keys: the new user's keys, comma-separated
    std::string BackupFile;      // --backup: copy the database to this file and stop
    bool Check = false;          // --check: check the database and stop
    // --audit: print the audit rows (--patient N, --user NAME, --from DATE, --to DATE, --csv) and stop.
    bool Audit = false;
    TAuditFilter AuditFilter;
    // --apply-audit-retention: delete the audit rows older than --audit-keep-days and stop.
    bool ApplyRetention = false;
};

struct TServerOptionsResult {
    TServerOptions Options;
    std::string Error; // empty when the command line is right; else a message for the operator
};

// Reads the arguments after the program name.
TServerOptionsResult ParseServerOptions(const std::vector<std::string>& args);

// The usage text printed after an error.
std::string ServerUsage();
