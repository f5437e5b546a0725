#pragma once
// Counts failed sign-ons per client address and per access code (by its lookup hash) and refuses
// further attempts for a while once either reaches the threshold.
#include <chrono>
#include <map>
#include <mutex>
#include <string>

class TSignOnGuard {
public:
    using TClockPoint = std::chrono::system_clock::time_point;

    TSignOnGuard(int threshold, std::chrono::seconds period) : FThreshold(threshold), FPeriod(period) {}

    // How long attempts with this address or lookup stay refused; zero when they are allowed.
    std::chrono::seconds Blocked(const std::string& address, const std::string& lookup, TClockPoint now);
    void Failed(const std::string& address, const std::string& lookup, TClockPoint now);
    void Succeeded(const std::string& address, const std::string& lookup);

private:
    struct TCount {
        int Failures = 0;
        TClockPoint Last{};
    };
    std::chrono::seconds Remaining(const std::string& key, TClockPoint now);
    void Count(const std::string& key, TClockPoint now);

    int FThreshold;
    std::chrono::seconds FPeriod;
    std::mutex FMutex;
    std::map<std::string, TCount> FCounts;
};
