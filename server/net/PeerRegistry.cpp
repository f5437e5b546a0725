/*
 * Keeps three counts under one mutex: open connections, those not signed on, and those per
 * address. A connection goes through Admit, at most one SignedOn, then Leave, whose flag must say
 * whether SignedOn was called, or the not-signed-on count drifts. LogOnce shares the mutex but has
 * a map of its own.
 */
#include "server/net/PeerRegistry.h"

#include "server/Log.h"

TPeerRegistry::TPeerRegistry(std::size_t maxConnections, std::size_t maxPerAddress, TSinkFn sink,
                             TClockFn clock)
    : FMaxConnections(maxConnections), FMaxPerAddress(maxPerAddress), FMaxNotSignedOn(maxConnections),
      FSink(std::move(sink)), FClock(std::move(clock)) {
    if (!FSink)
        FSink = [](std::string_view line) { LogLine(TLogPriority::Warning, line); }; // refusals
    if (!FClock)
        FClock = [] { return std::chrono::steady_clock::now(); };
}

void TPeerRegistry::SetMaxNotSignedOn(std::size_t count) {
    std::lock_guard guard(FMutex);
    FMaxNotSignedOn = count;
}

TPeerRegistry::TAdmission TPeerRegistry::Admit(const std::string& address) {
    std::lock_guard guard(FMutex);
    // Both overall limits are tested before the map is touched, so these refusals add no entry.
    if (FOpen >= FMaxConnections)
        return TAdmission::TooManyInAll;
    if (FNotSignedOn >= FMaxNotSignedOn)
        return TAdmission::TooManyNotSignedOn;
    const auto it = FPerAddress.try_emplace(address, 0).first;
    if (it->second >= FMaxPerAddress) {
        // Reached only with a limit of 0, where the entry was made just above.
        if (it->second == 0)
            FPerAddress.erase(it);
        return TAdmission::TooManyFromAddress;
    }
    ++it->second;
    ++FOpen;
    ++FNotSignedOn;
    return TAdmission::Admitted;
}

void TPeerRegistry::SignedOn() {
    std::lock_guard guard(FMutex);
    if (FNotSignedOn > 0)
        --FNotSignedOn;
}

void TPeerRegistry::Leave(const std::string& address, bool signedOn) {
    std::lock_guard guard(FMutex);
    const auto it = FPerAddress.find(address);
    // An address with no entry changes nothing, which keeps FOpen from wrapping below zero.
    if (it == FPerAddress.end())
        return;
    --FOpen;
    if (!signedOn && FNotSignedOn > 0)
        --FNotSignedOn;
    if (--it->second == 0)
        FPerAddress.erase(it);
}

std::size_t TPeerRegistry::Open() const {
    std::lock_guard guard(FMutex);
    return FOpen;
}

std::size_t TPeerRegistry::NotSignedOn() const {
    std::lock_guard guard(FMutex);
    return FNotSignedOn;
}

void TPeerRegistry::LogOnce(const std::string& address, std::string_view kind, std::string_view line) {
    std::string text;
    {
        std::lock_guard guard(FMutex);
        const auto now = FClock();
        // Forget addresses that have been quiet for a window once there are many, so the map stays
        // small under a flood from many addresses.
        if (FLogged.size() >= kForgetAt) {
            for (auto it = FLogged.begin(); it != FLogged.end();) {
                if (now - it->second.Last >= kLogWindow)
                    it = FLogged.erase(it);
                else
                    ++it;
            }
        }
        auto [it, fresh] = FLogged.try_emplace({address, std::string(kind)});
        TLogged& logged = it->second;
        // The window runs from the last line written, not from held ones: with lines at 0, 10, 30
        // and 60 s, the first goes out, two are held, and the fourth ends in "2 more". A fresh
        // entry skips the test because its Last is not yet a real time.
        if (!fresh && now - logged.Last < kLogWindow) {
            ++logged.Held;
            return;
        }
        text = std::string(line) + " (from " + address + ")";
        if (logged.Held > 0)
            text += "; " + std::to_string(logged.Held) + " more since the last such line";
        logged.Last = now;
        logged.Held = 0;
    }
    // Called with the mutex released, so a slow sink does not hold up Admit or Leave.
    FSink(text);
}
