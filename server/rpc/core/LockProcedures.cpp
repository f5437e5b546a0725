// The record lock: one per patient, owned by the session that took it.
#include "server/Log.h"
#include "server/Settings.h"
#include "server/rpc/LockTable.h"
#include "server/rpc/Patients.h"
#include "server/rpc/Pieces.h"
#include "server/rpc/Procedure.h"
#include "server/rpc/core/CoreProcedures.h"
#include "server/store/Database.h"

namespace {

std::string Lock(TRpcContext& ctx, const TRpcArgs& args) {
    // The argument is patient "^" user; the lock belongs to the signed-on user of this session.
    const std::int64_t patient = RequirePatient(ctx, args.Literal(0));
    std::string name;
    {
        // Read and finish before the audit row is written, so this connection holds no read
        // snapshot that a concurrent writer could make stale.
        TStatement st = ctx.Db().Prepare("SELECT name FROM users WHERE id = ?");
        st.Bind(1, ctx.UserId());
        if (st.Step())
            name = st.Text(0);
    }
    if (!ctx.Locks().Take(patient,
                          TLockHolder{ctx.SessionId(), ctx.UserId(), name, ctx.Session().LastCall})) {
        const auto holder = ctx.Locks().Holder(patient);
        return "0^in use by " + (holder ? holder->UserName : std::string("another user"));
    }
    // Taking and giving back one's own lock changes no stored data and is not audited; releasing
    // someone else's lock is (below).
    return "1";
}

// The unlock tool frees a stuck lock: one whose connection has gone silent. A running client
// calls at least at every keep-alive (45 % of the broker time-out), so a connection that made a
// call within the broker time-out belongs to a window still open, and its lock is kept: taking
// it would let a colleague's writes pass for the holder's. It ends when that window closes (or
// its own inactivity time-out closes it), or once the connection has been silent that long.
std::string Unlock(TRpcContext& ctx, const TRpcArgs& args) {
    const std::int64_t patient = RequirePatient(ctx, args.Literal(0));
    const auto holder = ctx.Locks().Holder(patient);
    if (holder && holder->SessionId != ctx.SessionId() && holder->LastCall) {
        const TTimePoint lastCall{std::chrono::system_clock::duration(holder->LastCall->load())};
        const auto alive = std::chrono::seconds(ctx.Settings().BrokerTimeoutSeconds);
        if (ctx.Now() - lastCall < alive) {
            ctx.Audit("KDTV1 UNLOCK", patient, "lock of " + holder->UserName + " kept: its window is open");
            LogLine("session " + std::to_string(ctx.SessionId()) +
                    " was refused the record lock of patient " + std::to_string(patient) +
                    ": its holder's connection is in use");
            return "0^The record is in use by " + holder->UserName +
                   " in a window that is still open; it is unlocked when that window closes.";
        }
    }
    if (ctx.Locks().Release(patient) && holder && holder->SessionId != ctx.SessionId()) {
        ctx.Audit("KDTV1 UNLOCK", patient, "lock of " + holder->UserName + " released");
        LogLine("session " + std::to_string(ctx.SessionId()) + " released the record lock of patient " +
                std::to_string(patient) + " held by another session");
    }
    return "1";
}

} // namespace

void RegisterLockProcedures(TProcedureTable& table) {
    table.Add("KDTV1 LOCK", &Lock);
    table.Add("KDTV1 UNLOCK", &Unlock);
}
