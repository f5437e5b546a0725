#pragma once
// The check the dispatcher makes before a write's handler runs: the session holds the record lock
// the write declares, and that lock was granted to the user now signed on.
#include "server/rpc/Procedure.h"

// Refuses the call (ERpcRefused) when the write may not change the patient's record; otherwise
// returns the patient whose lock was checked (0 for a write that needs none, or a patient not yet
// enrolled, who has no lock to hold).
std::int64_t RequireDeclaredLock(TRpcContext& ctx, const TRecordLock& lock, const TRpcArgs& args);
