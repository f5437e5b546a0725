#include "server/signon/SignOnGuard.h"

std::chrono::seconds TSignOnGuard::Remaining(const std::string& key, TClockPoint now) {
    auto it = FCounts.find(key);
    if (it == FCounts.end())
        return std::chrono::seconds(0);
    const auto until = it->second.Last + FPeriod;
    if (now >= until) {
        // The period has passed: the address or code starts afresh.
        FCounts.erase(it);
        return std::chrono::seconds(0);
    }
    if (it->second.Failures < FThreshold)
        return std::chrono::seconds(0);
    return std::chrono::ceil<std::chrono::seconds>(until - now);
}

std::chrono::seconds TSignOnGuard::Blocked(const std::string& address, const std::string& lookup,
                                           TClockPoint now) {
    std::lock_guard guard(FMutex);
    auto byAddress = Remaining("a:" + address, now);
    auto byCode = lookup.empty() ? std::chrono::seconds(0) : Remaining("c:" + lookup, now);
    return std::max(byAddress, byCode);
}

void TSignOnGuard::Count(const std::string& key, TClockPoint now) {
    TCount& count = FCounts[key];
    if (count.Failures > 0 && now >= count.Last + FPeriod)
        count.Failures = 0;
    ++count.Failures;
    count.Last = now;
}

void TSignOnGuard::Failed(const std::string& address, const std::string& lookup, TClockPoint now) {
    std::lock_guard guard(FMutex);
    Count("a:" + address, now);
    if (!lookup.empty())
        Count("c:" + lookup, now);
}

void TSignOnGuard::Succeeded(const std::string& address, const std::string& lookup) {
    std::lock_guard guard(FMutex);
    FCounts.erase("a:" + address);
    if (!lookup.empty())
        FCounts.erase("c:" + lookup);
}
