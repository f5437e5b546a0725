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
    bool Init = false;           // --init: make a new empty database and stop
    std::string RestoreFile;     // --restore: replace the database by this backup and stop
    bool Help = false;           // --help: print the usage and stop
    bool Version = false;        // --version: print the build's version and stop

    // --audit: print the audit rows (--patient N, --user NAME, --from DATE, --to DATE, --csv) and stop.
    bool Audit = false;
    TAuditFilter AuditFilter;
    // --apply-audit-retention: delete the audit rows older than --audit-keep-days and stop.
    bool ApplyRetention = false;

    bool operator==(const TServerOptions&) const = default;
};

struct TServerOptionsResult {
    TServerOptions Options;
    std::string Error; // empty when the command line is right; else a message for the operator
};

// Reads the arguments after the program name.
TServerOptionsResult ParseServerOptions(const std::vector<std::string>& args);

// One row of the option table, for the checks that the usage, the manual and the README name
// every option and its default.
struct TServerOptionInfo {
    std::string Name; // "--port"
    bool TakesValue = false;
    std::string Default; // as written on the command line ("9200"); empty when none is built in
};
std::vector<TServerOptionInfo> ServerOptionTable();

// The usage text printed after an error and for --help.
std::string ServerUsage();
