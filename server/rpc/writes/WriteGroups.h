#pragma once
// The registration function of each group of write procedures (one source file per group).
class TProcedureTable;

void RegisterRecordTopWrites(TProcedureTable& table); // ADDTOP, REMIND, PTENTER, TERASE
void RegisterFlowsheetWrites(TProcedureTable& table); // COMPTEST, LOG, COMPENT
void RegisterEncounterWrites(TProcedureTable& table); // VQESET
void RegisterNoteWrites(TProcedureTable& table);      // SIGCHECK and the note documents
void RegisterOrderWrites(TProcedureTable& table);     // lab orders, consult completion
