#pragma once
// The electronic signature code checks of "KDTV SIGCHECK" and "NTQ SIGN RECORD". Wrong codes
// count per user as wrong sign-on codes count per access code: after the threshold the user's
// signature checks are refused for the lockout period, whichever session or connection they come
// from (the count lives in the server, not in the session). Every wrong code and every refusal
// leaves an audit row and a log line; a right code clears the count.
#include "server/signon/LockoutCounter.h"

#include <mutex>
#include <string>
#include <string_view>

class TRpcContext;

class TSignatureCheck {
public:
    TSignatureCheck(int threshold, std::chrono::seconds period) : FCounts(threshold, period) {}

    enum class TResult { Match, Wrong, Refused };
    struct TOutcome {
        TResult Result = TResult::Wrong;
        std::string Message; // for Refused: what the user is told
    };

    // Checks the signed-on user's code (plain text, not empty); `procedure` names the audit rows.
    TOutcome Check(TRpcContext& ctx, std::string_view procedure, std::string_view code);

private:
    std::mutex FMutex;
    TLockoutCounter FCounts;
};
