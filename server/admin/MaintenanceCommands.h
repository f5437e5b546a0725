#pragma once
// The maintenance commands of tavrel-server, run instead of serving: each prints what it did on
// stdout (faults on stderr) and returns the program's exit status.
//
//   tavrel-server --backup FILE --db PATH    0 written, 1 failed
//   tavrel-server --check --db PATH          see TCheckStatus
#include <string>

int RunBackupCommand(const std::string& databasePath, const std::string& file);
int RunCheckCommand(const std::string& databasePath);
