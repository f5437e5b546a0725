#pragma once
// The one-off commands of the audit: print the rows (--audit) and apply the retention setting
// (--apply-audit-retention). Both return the program's exit status.
#include "server/audit/AuditReport.h"

#include <string>

int RunAuditCommand(const std::string& databasePath, const TAuditFilter& filter);
int RunRetentionCommand(const std::string& databasePath, int keepDays);
