#pragma once
// The reads that run on the network thread (see TRunsOn).
#include "server/rpc/Procedure.h"

// Marks them in `table`, after every group has registered its procedures.
void DeclareCheapReads(TProcedureTable& table);
