/*
 * Supplies repeating timers from two sources behind one interface: QTimer objects for the running
 * program, and manual timers that fire inside Advance. A manual clock and its timers point at each
 * other without owning, and each side clears the link when it is destroyed, so they may go in
 * either order.
 */
#include "foundation/timeout/TimeoutClock.h"

#include <QTimer>

#include <algorithm>

namespace {

class TSystemTimer : public TClockTimer {
public:
    TSystemTimer() { connect(&FTimer, &QTimer::timeout, this, &TClockTimer::Fired); }
    void Start(int milliseconds) override { FTimer.start(milliseconds); }
    void Stop() override { FTimer.stop(); }
    bool Active() const override { return FTimer.isActive(); }
    int Interval() const override { return FTimer.interval(); }

private:
    QTimer FTimer;
};

class TSystemTimeoutClock : public TTimeoutClock {
public:
    std::unique_ptr<TClockTimer> NewTimer() override { return std::make_unique<TSystemTimer>(); }
};

} // namespace

TTimeoutClock& SystemTimeoutClock() {
    static TSystemTimeoutClock clock;
    return clock;
}

class TManualTimer : public TClockTimer {
public:
    explicit TManualTimer(TManualTimeoutClock* clock) : FClock(clock) {}
    ~TManualTimer() override {
        if (FClock)
            FClock->Forget(this);
    }
    void Start(int milliseconds) override {
        // A zero interval would fire without end within one step.
        FInterval = std::max(1, milliseconds);
        // A restart counts from the current clock time, and an earlier due time is dropped.
        FDue = (FClock ? FClock->FNow : 0) + FInterval;
        FActive = true;
    }
    void Stop() override { FActive = false; }
    bool Active() const override { return FActive; }
    int Interval() const override { return FInterval; }

    TManualTimeoutClock* FClock;
    qint64 FDue = 0;
    int FInterval = 0;
    bool FActive = false;
};

TManualTimeoutClock::~TManualTimeoutClock() {
    // Timers belong to their callers and may outlive the clock; without this their destructors
    // would call into a dead one.
    for (TManualTimer* timer : FTimers)
        timer->FClock = nullptr;
}

std::unique_ptr<TClockTimer> TManualTimeoutClock::NewTimer() {
    auto timer = std::make_unique<TManualTimer>(this);
    FTimers.push_back(timer.get());
    return timer;
}

void TManualTimeoutClock::Forget(TManualTimer* timer) {
    FTimers.erase(std::remove(FTimers.begin(), FTimers.end(), timer), FTimers.end());
}

// With a 5000 ms timer started at 0, Advance(12000) fires it at 5000 and 10000 and leaves the
// clock at 12000 with the next firing due at 15000. Of timers due at the same moment, the one
// created first fires first.
void TManualTimeoutClock::Advance(qint64 milliseconds) {
    const qint64 target = FNow + milliseconds;
    for (;;) {
        // Looked up afresh each time: a handler may start, stop or destroy timers.
        TManualTimer* next = nullptr;
        for (TManualTimer* timer : FTimers)
            if (timer->FActive && timer->FDue <= target && (!next || timer->FDue < next->FDue))
                next = timer;
        if (!next)
            break;
        // A handler that advanced the clock itself may have moved it past this due time, so the
        // later value is kept.
        FNow = std::max(FNow, next->FDue);
        // Moved on before the signal, so that a Start in the handler has the last word and the
        // timer is not touched after a handler that destroys it.
        next->FDue += next->FInterval;
        emit next->Fired();
    }
    FNow = std::max(FNow, target);
}
