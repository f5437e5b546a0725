#include "server/rpc/RecordLockGuard.h"

#include "server/rpc/LockTable.h"
#include "server/rpc/Patients.h"

namespace {

std::string PatientText(const TRecordLock& lock, const TRpcArgs& args) {
    if (lock.Where == TRecordLock::TWhere::Argument)
        return args.Literal(lock.Argument);
    return args.ListValue(lock.Argument, lock.Subscript).value_or(std::string());
}

} // namespace

std::int64_t RequireDeclaredLock(TRpcContext& ctx, const TRecordLock& lock, const TRpcArgs& args) {
    if (lock.Where == TRecordLock::TWhere::Nowhere)
        return 0;
    const std::int64_t patient = RequirePatientIdentifier(ctx, PatientText(lock, args), "patient");
    if (!IsEnrolled(ctx.Db(), patient))
        return 0;
    const auto holder = ctx.Locks().Holder(patient);
    if (!holder)
        throw ERpcRefused("This session does not hold the record lock of this patient; nothing was saved.");
    if (holder->SessionId != ctx.SessionId())
        throw ERpcRefused("The record of this patient is in use by " + holder->UserName +
                          "; nothing was saved.");
    // A connection keeps one user from sign-on to its end, so this holds; were it ever broken,
    // the write would go out under a lock that others see as someone else's.
    if (holder->UserId != ctx.UserId())
        throw ERpcRefused("The record lock of this patient was taken by " + holder->UserName +
                          ", not by the user signed on now; nothing was saved.");
    return patient;
}
