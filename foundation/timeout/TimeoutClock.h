#pragma once
// Where the inactivity timer and its count-down dialog get their timers from. The program uses
// the event loop's timers; tests use a manual clock whose time moves only when told, so the
// two minutes of the interval and the 24 seconds of the count-down pass in an instant.
#include <QObject>

#include <memory>
#include <vector>

// A repeating timer: once started it fires every Interval() milliseconds until stopped.
class TClockTimer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Starts (or restarts) the count from the full interval.
    virtual void Start(int milliseconds) = 0;
    virtual void Stop() = 0;
    virtual bool Active() const = 0;
    virtual int Interval() const = 0;

signals:
    void Fired();
};

class TTimeoutClock {
public:
    virtual ~TTimeoutClock() = default;
    virtual std::unique_ptr<TClockTimer> NewTimer() = 0;
};

// The event loop's timers.
TTimeoutClock& SystemTimeoutClock();

class TManualTimer;

// Time stands still until Advance: then every timer due within the step fires in the order of
// its due time, as often as its interval fits. A timer's handler may itself advance the clock
// (a modal dialog run from a timer, driven by a test), and the clock never goes back.
class TManualTimeoutClock : public TTimeoutClock {
public:
    TManualTimeoutClock() = default;
    ~TManualTimeoutClock() override;
    TManualTimeoutClock(const TManualTimeoutClock&) = delete;
    TManualTimeoutClock& operator=(const TManualTimeoutClock&) = delete;

    std::unique_ptr<TClockTimer> NewTimer() override;
    void Advance(qint64 milliseconds);
    // Milliseconds advanced since the clock was made.
    qint64 Elapsed() const { return FNow; }

private:
    friend class TManualTimer;
    void Forget(TManualTimer* timer);

    std::vector<TManualTimer*> FTimers;
    qint64 FNow = 0;
};
