#pragma once
// The write and workflow procedures: record top, flowsheet entries, notes, orders, encounters.
class TProcedureTable;

void RegisterWriteProcedures(TProcedureTable& table);
