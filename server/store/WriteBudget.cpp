/*
 * Refills the bucket lazily, from the time elapsed since the last call, so no timer runs.
 */
#include "server/store/WriteBudget.h"

#include <algorithm>

bool TWriteBudget::Take(int perMinute, TClock::time_point now) {
    if (perMinute <= 0)
        return true;
    const double capacity = perMinute;
    if (FTokens < 0) {
        FTokens = capacity;
    } else {
        const double seconds = std::chrono::duration<double>(now - FLast).count();
        // At 60 per minute, half a second adds 0.5 of a token; the cap keeps idle time from piling
        // up.
        FTokens = std::min(capacity, FTokens + std::max(0.0, seconds) * capacity / 60.0);
    }
    FLast = now;
    if (FTokens >= 1) {
        FTokens -= 1;
        FRefusals = 0;
        return true;
    }
    ++FRefusals;
    return false;
}
