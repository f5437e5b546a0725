#include "server/rpc/writes/Writes.h"

#include "server/rpc/Procedure.h"
#include "server/store/Schema.h"

void RegisterWriteProcedures(TProcedureTable& /*table*/) {}

std::vector<TMigration> WriteMigrations() {
    return {};
}
