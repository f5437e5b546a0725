/*
 * Decides under one mutex whether a sign-on may be tried, or how many seconds it must wait. Begin
 * uses the home count when the code is trusted at the place, otherwise the place's bucket and then
 * the code's own count. Succeeded is to follow an attempt whose codes proved right, with the same
 * place and lookup, since it undoes what Begin charged and renews the trust. The private helpers
 * take no lock and rely on their caller holding it.
 */
#include "server/signon/SignOnGuard.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cmath>
#include <cstring>

TSignOnGuard::TSignOnGuard(TSignOnLimits limits)
    : FLimits(limits),
      FDrainEach(std::chrono::duration<double>(limits.Period) / std::max(limits.CodeThreshold, 1)),
      FCodes(limits.CodeThreshold, limits.Period), FHomeCodes(limits.CodeThreshold, limits.Period) {}

std::string TSignOnGuard::PlaceOf(const std::string& host) {
    in6_addr address{};
    if (inet_pton(AF_INET6, host.c_str(), &address) != 1)
        return host;
    // Clears the lower 64 bits: 2001:db8:1:2:3:4:5:6 becomes "2001:db8:1:2::/64".
    std::memset(address.s6_addr + 8, 0, 8);
    char text[INET6_ADDRSTRLEN] = {};
    inet_ntop(AF_INET6, &address, text, sizeof text);
    return std::string(text) + "/64";
}

double TSignOnGuard::Drained(const TBucket& bucket, TClockPoint now) const {
    // Time that seems to run backwards forgives nothing. With 5 failures per 300 seconds, one is
    // forgiven every 60 seconds.
    const double forgiven =
        now > bucket.At ? std::chrono::duration<double>(now - bucket.At) / FDrainEach : 0.0;
    return std::max(0.0, bucket.Level - forgiven);
}

void TSignOnGuard::SweepIfDue(TClockPoint now) {
    if (now < FNextSweep)
        return;
    FNextSweep = now + FLimits.Period;
    FCodes.Sweep(now);
    FHomeCodes.Sweep(now);
    // An absent bucket counts as empty, so dropping a drained one changes no answer.
    std::erase_if(FPlaces, [&](const auto& entry) { return Drained(entry.second, now) <= 0.0; });
    std::erase_if(FTrusted, [&](const auto& entry) { return now >= entry.second + FLimits.TrustPeriod; });
}

bool TSignOnGuard::Trusted(const std::string& place, const std::string& lookup, TClockPoint now) const {
    if (lookup.empty())
        return false;
    const auto trusted = FTrusted.find(lookup + "|" + place);
    return trusted != FTrusted.end() && now < trusted->second + FLimits.TrustPeriod;
}

std::chrono::seconds TSignOnGuard::Begin(const std::string& place, const std::string& lookup,
                                         TClockPoint now) {
    std::lock_guard guard(FMutex);
    SweepIfDue(now);
    if (Trusted(place, lookup, now)) {
        // A code at home: neither the place's count (which others may have used up) nor the
        // code's count from elsewhere stands in its way; its own count here bounds the guessing.
        if (const auto wait = FHomeCodes.Begin(lookup + "|" + place, now); wait.count() > 0)
            return wait;
        // Failures at home also count against the code elsewhere.
        if (FCodes.Refused(lookup, now).count() == 0)
            FCodes.Begin(lookup, now);
        return std::chrono::seconds(0);
    }
    TBucket& bucket = FPlaces[place];
    bucket.Level = Drained(bucket, now);
    bucket.At = now;
    if (bucket.Level + 1.0 > FLimits.AddressThreshold) {
        // Refused until the bucket has room for one more attempt.
        const double excess = bucket.Level + 1.0 - FLimits.AddressThreshold;
        // With a limit of 20 and a level of 19.5, the excess of 0.5 at 60 seconds each gives a
        // wait of 30 seconds.
        return std::chrono::seconds(static_cast<long long>(std::ceil(excess * FDrainEach.count())));
    }
    if (!lookup.empty()) {
        // A refusal here returns before the bucket is charged.
        if (const auto wait = FCodes.Begin(lookup, now); wait.count() > 0)
            return wait;
    }
    bucket.Level += 1.0;
    return std::chrono::seconds(0);
}

void TSignOnGuard::Succeeded(const std::string& place, const std::string& lookup, TClockPoint now) {
    std::lock_guard guard(FMutex);
    // Must be asked before FTrusted is renewed below, or a first success here would look like one
    // at home and the place would not get its count back.
    if (Trusted(place, lookup, now)) {
        FHomeCodes.Clear(lookup + "|" + place); // the attempt took nothing from the place
    } else if (const auto it = FPlaces.find(place); it != FPlaces.end()) {
        it->second.Level = std::max(0.0, Drained(it->second, now) - 1.0);
        it->second.At = now;
    }
    if (!lookup.empty()) {
        FCodes.Clear(lookup);
        FTrusted[lookup + "|" + place] = now;
    }
}

std::size_t TSignOnGuard::Entries() {
    std::lock_guard guard(FMutex);
    return FCodes.Size() + FHomeCodes.Size() + FPlaces.size() + FTrusted.size();
}
