#pragma once
// Failed sign-ons, counted so that guessing is stopped without letting a stranger, or an insider,
// lock clinicians out at will:
// - per access code (by its lookup hash): after CodeThreshold failures the code is refused for
//   Period from every place but its homes;
// - a code's home is a place where it signed on successfully within TrustPeriod (the clinician's
//   own workstation or clinic network). There neither of the other counts refuses it: it has a
//   count of its own per home, CodeThreshold failures per Period, so wrong codes typed elsewhere,
//   or a colleague's guessing under the same address, cannot lock the clinician out where he
//   works, and guessing its verify code from there stays bounded;
// - per place (an IPv4 address, or the /64 prefix of an IPv6 address, so hopping between the
//   addresses of one network gains nothing): a bucket that takes AddressThreshold failures of
//   codes not at home and forgets one every Period / CodeThreshold; while full, every code that
//   is not at home there is refused (unknown codes, and staff who have not signed on from there
//   within TrustPeriod).
// An attempt is counted as failed when it begins, before its codes are checked; a right one
// clears its code's counts and takes back only its own count from the place (a valid sign-on in
// between wrong ones does not open the place up again). Counters that have run out are forgotten.
#include "server/signon/LockoutCounter.h"

#include <chrono>
#include <map>
#include <mutex>
#include <string>

struct TSignOnLimits {
    int CodeThreshold = 5;
    std::chrono::seconds Period{5 * 60};
    int AddressThreshold = 20;
    std::chrono::seconds TrustPeriod{30 * 24 * 60 * 60};
};

class TSignOnGuard {
public:
    using TClockPoint = std::chrono::system_clock::time_point;

    explicit TSignOnGuard(TSignOnLimits limits);

    // Refuses the attempt (how long the place or the code stays refused) or counts it as failed
    // and answers zero. `place` is PlaceOf(host); `lookup` may be empty (no access code).
    std::chrono::seconds Begin(const std::string& place, const std::string& lookup, TClockPoint now);
    // The codes of an attempt let in by Begin were right.
    void Succeeded(const std::string& place, const std::string& lookup, TClockPoint now);

    // How many counters and remembered places are held (they shrink as they run out).
    std::size_t Entries();

    // The key a host address is counted under: an IPv4 address whole, an IPv6 address by its /64.
    static std::string PlaceOf(const std::string& host);

private:
    struct TBucket {
        double Level = 0;
        TClockPoint At{};
    };
    double Drained(const TBucket& bucket, TClockPoint now) const;
    // Whether the place is the code's home: it signed on from there within the trust period.
    bool Trusted(const std::string& place, const std::string& lookup, TClockPoint now) const;
    void SweepIfDue(TClockPoint now);

    TSignOnLimits FLimits;
    std::chrono::duration<double> FDrainEach;
    std::mutex FMutex;
    TLockoutCounter FCodes;
    TLockoutCounter FHomeCodes; // lookup + "|" + place: a code's failures at one of its homes
    std::map<std::string, TBucket> FPlaces;
    // lookup + "|" + place -> the last successful sign-on of that code from that place
    std::map<std::string, TClockPoint> FTrusted;
    TClockPoint FNextSweep{};
};
