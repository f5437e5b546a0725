#pragma once
// The electronic signature code checks of "KDTV SIGCHECK" and "NTQ SIGN RECORD". Wrong codes
// count per user as wrong sign-on codes count per access code: after the threshold the user's
// signature checks are refused for the lockout period, whichever session or connection they come
// from (the count lives in the server, not in the session). Every wrong code leaves an audit row
// and a log line; a right code clears the count. Refusals of a locked user write nothing as they
// come: the first is reported (audit row and log line) at once, the rest at most once every
// ReportEvery with their count, and a remainder at the user's next check after the lock.
#include "server/signon/LockoutCounter.h"

#include <map>
#include <mutex>
#include <string>
#include <string_view>

class TRpcContext;

class TSignatureCheck {
public:
    static constexpr std::chrono::seconds kReportEvery{60};

    TSignatureCheck(int threshold, std::chrono::seconds period) : FCounts(threshold, period) {}

    enum class TResult { Match, Wrong, Refused };
    struct TOutcome {
        TResult Result = TResult::Wrong;
        std::string Message; // for Refused: what the user is told
    };

    // Checks the signed-on user's code (plain text, not empty); `procedure` names the audit rows.
    TOutcome Check(TRpcContext& ctx, std::string_view procedure, std::string_view code);

private:
    using TClockPoint = TLockoutCounter::TClockPoint;
    // Refusals of one user not yet reported, and when they last were.
    struct TRefusals {
        long long Unreported = 0;
        TClockPoint Reported{};
        bool EverReported = false;
    };
    // How many refusals to report now (0: none); `refused` counts one more first.
    long long RefusalsToReport(const std::string& key, TClockPoint now, bool refused);
    void ReportRefusals(TRpcContext& ctx, std::string_view procedure, long long count);

    std::mutex FMutex;
    TLockoutCounter FCounts;
    std::map<std::string, TRefusals> FRefusals;
};
