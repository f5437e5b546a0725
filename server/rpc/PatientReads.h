#pragma once
// The reads that return a patient's data, declared on the procedure table so that each leaves an
// access row once answered (see TPatientRead).
#include "server/rpc/Procedure.h"

void DeclarePatientReads(TProcedureTable& table);
