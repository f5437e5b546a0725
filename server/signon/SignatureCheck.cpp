/*
 * Compares an electronic signature code with the hash stored for the signed-on user and limits
 * wrong tries with its own counter. An attempt is counted first, and a match clears the count. The
 * mutex covers only the counter calls, so database reads and slow hash checks do not hold up other
 * sessions.
 */
#include "server/signon/SignatureCheck.h"

#include "server/Log.h"
#include "server/rpc/Procedure.h"
#include "server/signon/Credentials.h"
#include "server/store/Database.h"

namespace {

// Rounds up, so 90 s reads as "2 minutes".
std::string Minutes(std::chrono::seconds s) {
    const auto minutes = (s.count() + 59) / 60;
    return std::to_string(minutes) + (minutes == 1 ? " minute" : " minutes");
}

} // namespace

TSignatureCheck::TOutcome TSignatureCheck::Check(TRpcContext& ctx, std::string_view procedure,
                                                 std::string_view code) {
    // Keyed by user, not session, so opening more sessions gives no extra tries.
    const std::string key = std::to_string(ctx.UserId());
    const std::string session = " (session " + std::to_string(ctx.SessionId()) + ")";
    std::chrono::seconds wait{0};
    {
        // Counted as wrong before the hash is checked, so checks made at the same moment cannot
        // pass the threshold together.
        std::lock_guard guard(FMutex);
        wait = FCounts.Begin(key, ctx.Now());
    }
    std::string hash, name;
    {
        TStatement st = ctx.Db().Prepare("SELECT esig_hash, name FROM users WHERE id = ?");
        st.Bind(1, ctx.UserId());
        if (st.Step()) {
            // A user without a signature code gets an empty hash, which matches nothing below and
            // is answered as wrong.
            hash = st.IsNull(0) ? std::string() : st.Text(0);
            name = st.Text(1);
        }
    }
    // Acted on only after the query, because the log line needs the user's name.
    if (wait.count() > 0) {
        ctx.Audit(procedure, 0, "signature code refused: too many wrong codes");
        LogLine("signature check refused for " + name + session + ": too many wrong codes");
        return {TResult::Refused,
                "Too many wrong electronic signature codes. Signature checks are refused for " +
                    Minutes(wait) + "; try again later or ask your system manager."};
    }
    if (!hash.empty() && CodeMatches(hash, code)) {
        std::lock_guard guard(FMutex);
        FCounts.Clear(key);
        return {TResult::Match, {}};
    }
    int failures = 0;
    {
        std::lock_guard guard(FMutex);
        // Already includes this attempt, since Begin counted it above.
        failures = FCounts.Failures(key, ctx.Now());
    }
    const std::string count = std::to_string(failures) + " of " + std::to_string(FCounts.Threshold());
    ctx.Audit(procedure, 0, "wrong signature code (" + count + ")");
    LogLine("wrong signature code for " + name + session + ", " + count);
    if (failures >= FCounts.Threshold())
        LogLine("signature checks of " + name + " refused for " + Minutes(FCounts.Period()));
    return {TResult::Wrong, {}};
}
