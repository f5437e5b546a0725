#include "server/rpc/writes/Writes.h"

#include "server/rpc/Procedure.h"
#include "server/rpc/writes/WriteGroups.h"
#include "server/store/Schema.h"

void RegisterWriteProcedures(TProcedureTable& table, TSignatureCheck& signatures) {
    RegisterRecordTopWrites(table);
    RegisterFlowsheetWrites(table);
    RegisterEncounterWrites(table);
    RegisterNoteWrites(table, signatures);
    RegisterOrderWrites(table);
}

// Steps appended to the schema by the write procedures; never edit a step once committed.
std::vector<TMigration> WriteMigrations() {
    return {
        // 1: what the writes keep beyond the first schema.
        {R"SQL(
ALTER TABLE encounters ADD COLUMN encounter_code TEXT NOT NULL DEFAULT '';
ALTER TABLE encounters ADD COLUMN indication_text TEXT NOT NULL DEFAULT '';
ALTER TABLE notes ADD COLUMN visit_location TEXT NOT NULL DEFAULT '';
ALTER TABLE orders ADD COLUMN location TEXT NOT NULL DEFAULT '';
ALTER TABLE consults ADD COLUMN completed_by INTEGER REFERENCES users(id);
)SQL"},
        // 2: the user the record lock of the audited patient was granted to, beside the writer.
        {R"SQL(
ALTER TABLE audit ADD COLUMN lock_user_id INTEGER REFERENCES users(id);
)SQL"},
    };
}
