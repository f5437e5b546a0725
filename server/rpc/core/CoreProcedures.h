#pragma once
// The procedures the core of the server answers itself: sign-on, broker housekeeping, the
// start-up reads of the anticoagulation package and the record locks.
class TProcedureTable;
class TSignOnService;

void RegisterSignOnProcedures(TProcedureTable& table, TSignOnService& service);
void RegisterBrokerProcedures(TProcedureTable& table);
void RegisterStartupProcedures(TProcedureTable& table);
void RegisterLockProcedures(TProcedureTable& table);
