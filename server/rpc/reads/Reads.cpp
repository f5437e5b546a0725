#include "server/rpc/reads/Reads.h"

#include "server/rpc/Procedure.h"
#include "server/store/Schema.h"

void RegisterReadProcedures(TProcedureTable& /*table*/) {}

std::vector<TMigration> ReadMigrations() {
    return {};
}
