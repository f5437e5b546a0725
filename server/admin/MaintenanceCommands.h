#pragma once
// The maintenance commands of tavrel-server, run instead of serving: each prints what it did on
// stdout (faults on stderr) and returns the program's exit status.
//
//   tavrel-server --backup FILE --db PATH    0 written, 1 failed
//   tavrel-server --check --db PATH          see TCheckStatus
//   tavrel-server --init --db PATH           0 made, 1 failed or already there
//   tavrel-server --restore FILE --db PATH   0 restored, else see TExitStatus
#include <string>

int RunBackupCommand(const std::string& databasePath, const std::string& file);
int RunCheckCommand(const std::string& databasePath);
int RunInitCommand(const std::string& databasePath);
int RunRestoreCommand(const std::string& databasePath, const std::string& backup);
