#include "server/rpc/reads/Reads.h"

#include "server/rpc/Procedure.h"
#include "server/rpc/reads/Lexicon.h"
#include "server/rpc/reads/ReadGroups.h"
#include "server/store/Schema.h"

void RegisterReadProcedures(TProcedureTable& table) {
    RegisterFlowsheetProcedures(table);
    RegisterStatisticsProcedures(table);
    RegisterClinicReportProcedures(table);
    RegisterPoorControlProcedures(table);
    RegisterVisitConditionProcedures(table);
    RegisterNoteReadProcedures(table);
    RegisterLexiconProcedures(table);
}

std::vector<TMigration> ReadMigrations() {
    return {
        // 1: what the lexicon search needs beyond the core's lexicon table (the code a clinical
        // concept maps to, the code's internal number, the words a term is found by), and the
        // server's default answer to each visit-related condition question.
        {R"SQL(
ALTER TABLE lexicon ADD COLUMN target_code TEXT NOT NULL DEFAULT '';
ALTER TABLE lexicon ADD COLUMN code_ien TEXT NOT NULL DEFAULT '';
ALTER TABLE lexicon ADD COLUMN synonyms TEXT NOT NULL DEFAULT '';
CREATE INDEX lexicon_parent ON lexicon(parent_id);
CREATE TABLE lexicon_words (
    word    TEXT NOT NULL,
    term_id INTEGER NOT NULL REFERENCES lexicon(id) ON DELETE CASCADE,
    PRIMARY KEY (word, term_id)
) WITHOUT ROWID;
CREATE INDEX lexicon_words_term ON lexicon_words(term_id);
ALTER TABLE patient_conditions ADD COLUMN default_answer INTEGER NOT NULL DEFAULT 0;
)SQL"},
        // 2: the lexicon's words, codes and target codes by their upper case (as a search compares
        // them), so a search for the start of one is a range of an index instead of a walk over
        // every word or term.
        {R"SQL(
CREATE INDEX lexicon_words_upper ON lexicon_words(upper(word), term_id);
CREATE INDEX lexicon_upper_code ON lexicon(code_system, upper(code));
CREATE INDEX lexicon_upper_target ON lexicon(code_system, upper(target_code));
CREATE INDEX lexicon_group_code ON lexicon(upper(code)) WHERE is_group = 1;
)SQL"},
    };
}
