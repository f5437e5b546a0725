#pragma once
// The registration function of each group of write procedures (one source file per group).
class TProcedureTable;
class TSignatureCheck;

void RegisterRecordTopWrites(TProcedureTable& table); // ADDTOP, REMIND, PTENTER, TERASE
void RegisterFlowsheetWrites(TProcedureTable& table); // COMPTEST, LOG, COMPENT
void RegisterEncounterWrites(TProcedureTable& table); // VQESET
void RegisterNoteWrites(TProcedureTable& table, TSignatureCheck& signatures); // SIGCHECK, the notes
void RegisterOrderWrites(TProcedureTable& table); // lab orders, consult completion
