#pragma once
// "KDTVX AUDIT": the audit read remotely by support staff (tavrel-call), as --audit prints it.
#include "server/rpc/Procedure.h"

void RegisterAuditProcedures(TProcedureTable& table);
