#pragma once
// The inactivity timeout: one timer for the whole program, owned by the application object,
// that watches every event of the program. A key release, a mouse button press, release or
// double click and a wheel turn start the count again from the full interval; moving the
// pointer does not. When the interval passes without activity the owner's condition is asked
// first (true: time out at once, without the count-down), else the count-down dialog decides;
// on a time-out the owner's action runs and the timer stays stopped.
#include <QObject>

#include <functional>
#include <memory>

class QEvent;
class TClockTimer;
class TTimeoutClock;

using TACTimeoutTimerAction = std::function<void()>;
using TACTimeoutTimerCondition = std::function<bool()>;

inline constexpr quint32 kDefaultInactivityIntervalMs = 120000;

// Whether the event is the user's activity that restarts the count.
bool IsUserActivity(const QEvent& event);

class TACTimeoutTimer : public QObject {
    Q_OBJECT
public:
    TACTimeoutTimer(TTimeoutClock& clock, QObject* owner);
    ~TACTimeoutTimer() override;

    void SetUserAction(TACTimeoutTimerAction action) { FUserAction = std::move(action); }
    void SetUserCondition(TACTimeoutTimerCondition condition) { FUserCondition = std::move(condition); }

    // Watches the program's events (this thread's objects only).
    void Hook();
    void Unhook();
    bool Hooked() const { return FHooked; }

    // Stores the interval and starts the count from it.
    void SetTimeoutInterval(quint32 milliseconds);
    quint32 TimeoutInterval() const { return uTimeoutInterval; }
    void Restart();
    void Disable();
    bool Enabled() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Expire();

    bool FHooked = false;
    bool FExpiring = false;
    TACTimeoutTimerCondition FUserCondition;
    TACTimeoutTimerAction FUserAction;
    quint32 uTimeoutInterval = kDefaultInactivityIntervalMs;
    std::unique_ptr<TClockTimer> FTimer;
};

// The program's timer. A second start changes nothing.
void StartInactivityTimer(TACTimeoutTimerAction action, TACTimeoutTimerCondition condition);
// The user's time-out; the count starts again from it. Values of 0 or below are ignored: a
// zero interval would end every idle moment at once.
void SetInactivityInterval(int milliseconds);
void RestartInactivityTimer();
// The outcome of the latest expiry: true when the program timed out.
bool InactivityTimedOut();
// Stops the timer, unhooks it and forgets it; the next start begins afresh.
void StopInactivityTimer();
// Shows the count-down modally; true when it ran out (timed out), false when the user stayed.
bool ShowTimeoutCountdown();
// The program's timer, or nullptr before the start.
TACTimeoutTimer* InactivityTimer();

// Tests: the clock of timers made from now on (nullptr: the event loop's) and the beep of the
// count-down (empty: the system's beep).
void SetTimeoutClock(TTimeoutClock* clock);
void SetTimeoutBeep(std::function<void()> beep);
