#pragma once
// The write and workflow procedures: record top, flowsheet entries, notes, orders, encounters.
class TProcedureTable;
class TSignatureCheck;

// `signatures` counts wrong signature codes for the note signing calls.
void RegisterWriteProcedures(TProcedureTable& table, TSignatureCheck& signatures);
