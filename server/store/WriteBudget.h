#pragma once
// How fast one session may write: a bucket of `perMinute` writes, filled again at that rate. A
// session far beyond any person at a keyboard (a script, a stuck client in a loop) is refused
// before it takes the writer's turn, so it can neither fill the disk nor hold the other writers
// back; a clinician's burst (a visit's saves in a few seconds) is always within the bucket.
#include <chrono>
#include <stdexcept>

// A write refused by the session's bound; nothing was written.
class EWriteRateExceeded : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TWriteBudget {
public:
    using TClock = std::chrono::steady_clock;

    // Takes one write from the bucket; false when it is empty. 0 per minute: no bound.
    bool Take(int perMinute, TClock::time_point now = TClock::now());
    // True for the first refusal after a write was taken (the one worth a log line).
    bool FirstRefusal() const { return FRefusals == 1; }

private:
    double FTokens = -1; // -1: not used yet (full)
    TClock::time_point FLast{};
    unsigned FRefusals = 0;
};
