#pragma once
// The server's clock. Tests pin it so that date rules ("a reminder due today", "the next draw
// after today") give the same answers on any day.
#include <atomic>
#include <chrono>

using TTimePoint = std::chrono::system_clock::time_point;

class TClock {
public:
    TTimePoint Now() const {
        const auto pinned = FPinned.load();
        if (pinned != 0)
            return TTimePoint(std::chrono::system_clock::duration(pinned));
        return std::chrono::system_clock::now();
    }
    // Pins the clock at a moment; Unpin() returns to the real time.
    void Pin(TTimePoint at) { FPinned.store(at.time_since_epoch().count()); }
    void Unpin() { FPinned.store(0); }

private:
    std::atomic<std::chrono::system_clock::duration::rep> FPinned{0};
};
