#pragma once
// Failed attempts per key (an access code, a user's signature code): once `threshold` attempts
// have failed, each within `period` of the one before, further attempts with that key are refused
// until `period` has passed since the last. An attempt is counted when it begins, before its code
// is checked, so attempts made at the same moment can never all slip under the threshold; one that
// turns out right clears its key. Keys whose period has passed are forgotten.
#include <chrono>
#include <cstddef>
#include <map>
#include <string>

class TLockoutCounter {
public:
    using TClockPoint = std::chrono::system_clock::time_point;

    TLockoutCounter(int threshold, std::chrono::seconds period) : FThreshold(threshold), FPeriod(period) {}

    // How long the key stays refused (nothing counted then); zero when the attempt may go on, in
    // which case it has been counted as failed.
    std::chrono::seconds Begin(const std::string& key, TClockPoint now);
    // How long the key is refused, without counting anything.
    std::chrono::seconds Refused(const std::string& key, TClockPoint now) const;
    // How many failed attempts the key has now (0 when forgotten).
    int Failures(const std::string& key, TClockPoint now) const;
    void Clear(const std::string& key);
    // Forgets every key whose period has passed.
    void Sweep(TClockPoint now);
    std::size_t Size() const { return FCounts.size(); }

    int Threshold() const { return FThreshold; }
    std::chrono::seconds Period() const { return FPeriod; }

private:
    struct TCount {
        int Failures = 0;
        TClockPoint Last{};
    };

    int FThreshold;
    std::chrono::seconds FPeriod;
    std::map<std::string, TCount> FCounts;
};
