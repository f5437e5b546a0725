/*
 * Checks a user's electronic signature code and limits both the wrong attempts and the reports
 * about refused ones. Check counts every attempt it lets through as wrong first, and only a match
 * clears the count. FMutex is held just for the steps on the counter and the refusal map, not
 * across the hash check, the database or the log.
 */
#include "server/signon/SignatureCheck.h"

#include "server/Log.h"
#include "server/rpc/Procedure.h"
#include "server/signon/Credentials.h"
#include "server/store/Database.h"

namespace {

// Rounds up, so the user is not told too short a wait: 60 seconds give "1 minute", 61 give "2
// minutes".
std::string Minutes(std::chrono::seconds s) {
    const auto minutes = (s.count() + 59) / 60;
    return std::to_string(minutes) + (minutes == 1 ? " minute" : " minutes");
}

std::string UserName(TRpcContext& ctx) {
    TStatement st = ctx.Db().Prepare("SELECT name FROM users WHERE id = ?");
    st.Bind(1, ctx.UserId());
    return st.Step() ? st.Text(0) : std::to_string(ctx.UserId());
}

} // namespace

// With refusals at 0, 10, 20 and 60 seconds, the first returns 1, the next two return 0 and the
// last returns 3.
long long TSignatureCheck::RefusalsToReport(const std::string& key, TClockPoint now, bool refused) {
    std::lock_guard guard(FMutex);
    // Only a refusal creates an entry; a user who was never locked out takes no room in the map.
    const auto it = refused ? FRefusals.try_emplace(key).first : FRefusals.find(key);
    if (it == FRefusals.end())
        return 0;
    TRefusals& r = it->second;
    if (!refused) {
        // The lock is over: what it left unreported is reported now, and the user forgotten.
        const long long rest = r.Unreported;
        FRefusals.erase(it);
        return rest;
    }
    ++r.Unreported;
    // EverReported lets the first refusal through whatever the clock says, since Reported then
    // still holds its default value.
    if (r.EverReported && now < r.Reported + kReportEvery)
        return 0;
    const long long count = r.Unreported;
    r.Unreported = 0;
    r.Reported = now;
    r.EverReported = true;
    return count;
}

void TSignatureCheck::ReportRefusals(TRpcContext& ctx, std::string_view procedure, long long count) {
    const std::string times = count == 1 ? "once" : std::to_string(count) + " times";
    ctx.Audit(procedure, 0, "signature code refused: too many wrong codes (" + times + ")");
    LogLine(TLogPriority::Warning, "signature checks refused for " + UserName(ctx) + " (session " +
                                       std::to_string(ctx.SessionId()) + "): too many wrong codes, " + times +
                                       " since the last report");
}

TSignatureCheck::TOutcome TSignatureCheck::Check(TRpcContext& ctx, std::string_view procedure,
                                                 std::string_view code) {
    const std::string key = std::to_string(ctx.UserId());
    const auto now = ctx.Now();
    std::chrono::seconds wait{0};
    {
        // Counted as wrong before the hash is checked, so checks made at the same moment cannot
        // pass the threshold together.
        std::lock_guard guard(FMutex);
        wait = FCounts.Begin(key, now);
    }
    if (wait.count() > 0) {
        // Nothing is written for most of a flood of refusals: a locked user's calls could
        // otherwise fill the audit table and the log as fast as he sends them.
        if (const long long count = RefusalsToReport(key, now, true); count > 0)
            ReportRefusals(ctx, procedure, count);
        return {TResult::Refused,
                "Too many wrong electronic signature codes. Signature checks are refused for " +
                    Minutes(wait) + "; try again later or ask your system manager."};
    }
    // Runs on each check that is not refused, and finds something only on the first one after a
    // lock.
    if (const long long rest = RefusalsToReport(key, now, false); rest > 0)
        ReportRefusals(ctx, procedure, rest);

    // Stays empty when the user has no row or no signature code; the attempt then counts as wrong.
    std::string hash;
    {
        TStatement st = ctx.Db().Prepare("SELECT esig_hash FROM users WHERE id = ?");
        st.Bind(1, ctx.UserId());
        if (st.Step() && !st.IsNull(0))
            hash = st.Text(0);
    }
    if (!hash.empty() && CodeMatches(hash, code)) {
        std::lock_guard guard(FMutex);
        FCounts.Clear(key);
        return {TResult::Match, {}};
    }
    int failures = 0;
    {
        std::lock_guard guard(FMutex);
        // Already includes this attempt, which Begin counted, and possibly others made at the same
        // moment; hence ">=" below.
        failures = FCounts.Failures(key, now);
    }
    const std::string name = UserName(ctx);
    const std::string session = " (session " + std::to_string(ctx.SessionId()) + ")";
    const std::string count = std::to_string(failures) + " of " + std::to_string(FCounts.Threshold());
    ctx.Audit(procedure, 0, "wrong signature code (" + count + ")");
    LogLine(TLogPriority::Warning, "wrong signature code for " + name + session + ", " + count);
    if (failures >= FCounts.Threshold())
        LogLine(TLogPriority::Warning,
                "signature checks of " + name + " refused for " + Minutes(FCounts.Period()));
    return {TResult::Wrong, {}};
}
