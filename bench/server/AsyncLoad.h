#pragma once
// Drives many sessions from a few threads (non-blocking sockets), so that the load generator's
// own thread switches do not swamp the latencies it measures.
#include <cstddef>
#include <string>
#include <vector>

struct TLoadResult {
    std::vector<double> LatenciesMs; // one per timed call
    std::size_t Errors = 0;          // error replies and failed sessions
    double Seconds = 0;
};

// Each session connects, sends the `setup` requests one after another (not timed), then repeats
// its own `timed` requests (session i those of timed[i % timed.size()]) in order until `seconds`
// have passed since all sessions were ready.
TLoadResult RunAsyncLoad(unsigned short port, int sessions, double seconds,
                         const std::vector<std::string>& setup,
                         const std::vector<std::vector<std::string>>& timed, int threads);
