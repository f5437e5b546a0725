#pragma once
// Registration of each group of read procedures (one source file per group).
class TProcedureTable;

void RegisterFlowsheetProcedures(TProcedureTable& table);      // KDTV1 FLOWTT, KDTV1 OUTINR
void RegisterStatisticsProcedures(TProcedureTable& table);     // KDTV1 PCGOAL, KDTV2 SHOWRATE
void RegisterClinicReportProcedures(TProcedureTable& table);   // KDTV2 ALLGOAL, KDTV2 PTAPPT, KDTV2 NOACT
void RegisterPoorControlProcedures(TProcedureTable& table);    // KDTV2 POORCTL
void RegisterVisitConditionProcedures(TProcedureTable& table); // KDWVQE SCDIS, KDWVQE SCSEL
void RegisterNoteReadProcedures(TProcedureTable& table);       // co-signers, consults, a kept note
