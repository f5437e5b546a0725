/*
 * Decides whether a key may try again, from its failure count and the time of its last attempt.
 * Begin asks Refused first and only then counts. Nothing here locks, so callers must serialise
 * their calls.
 */
#include "server/signon/LockoutCounter.h"

std::chrono::seconds TLockoutCounter::Refused(const std::string& key, TClockPoint now) const {
    const auto it = FCounts.find(key);
    if (it == FCounts.end() || it->second.Failures < FThreshold)
        return std::chrono::seconds(0);
    const auto until = it->second.Last + FPeriod;
    // Rounded up, so a fraction of a second left never reads as zero, which means free.
    return now >= until ? std::chrono::seconds(0) : std::chrono::ceil<std::chrono::seconds>(until - now);
}

int TLockoutCounter::Failures(const std::string& key, TClockPoint now) const {
    const auto it = FCounts.find(key);
    if (it == FCounts.end() || now >= it->second.Last + FPeriod)
        return 0;
    return it->second.Failures;
}

std::chrono::seconds TLockoutCounter::Begin(const std::string& key, TClockPoint now) {
    // A refused attempt leaves Last alone, so retrying does not lengthen the wait.
    if (const auto wait = Refused(key, now); wait.count() > 0)
        return wait;
    TCount& count = FCounts[key];
    if (now >= count.Last + FPeriod)
        count.Failures = 0; // the period has passed: the key starts afresh
    ++count.Failures;
    count.Last = now;
    return std::chrono::seconds(0);
}

void TLockoutCounter::Clear(const std::string& key) {
    FCounts.erase(key);
}

void TLockoutCounter::Sweep(TClockPoint now) {
    std::erase_if(FCounts, [&](const auto& entry) { return now >= entry.second.Last + FPeriod; });
}
