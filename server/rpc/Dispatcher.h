#pragma once
// Runs one remote procedure call for a session: finds the handler, checks who may call it, opens
// the transaction of a write and checks the record lock it declares, and turns the outcome into
// reply bytes.
#include "server/rpc/Procedure.h"

class TDatabasePool;

class TDispatcher {
public:
    TDispatcher(const TProcedureTable& table, TDatabasePool& pool, TLockTable& locks, const TClock& clock,
                const TServerSettings& settings)
        : FTable(table), FPool(pool), FLocks(locks), FClock(clock), FSettings(settings) {}

    // The complete reply (segments, data, byte 4) to a call.
    std::string Call(TSessionState& session, const std::string& procedure, std::vector<TWireArgument> args);

    // The reply text of a call, or the refusal text with `refused` set (for tests and tools that
    // run procedures without a socket).
    std::string Run(TSessionState& session, const std::string& procedure, std::vector<TWireArgument> args,
                    bool& refused);

    // Where the access rows go (nullptr: the access audit is off).
    void SetAccessLog(TAccessLog* log) { FAccessLog = log; }
    TAccessLog* AccessLog() const { return FAccessLog; }
    const TClock& Clock() const { return FClock; }

private:
    const TProcedureTable& FTable;
    TDatabasePool& FPool;
    TLockTable& FLocks;
    const TClock& FClock;
    const TServerSettings& FSettings;
    TAccessLog* FAccessLog = nullptr;
};
