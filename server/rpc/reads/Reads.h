#pragma once
// The read procedures of the flowsheet, statistics, reports, encounter, lexicon and note groups.
class TProcedureTable;

void RegisterReadProcedures(TProcedureTable& table);
