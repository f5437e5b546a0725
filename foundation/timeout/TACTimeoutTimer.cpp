/*
 * Measures idle time and decides what happens when it runs out. The event filter restarts the
 * count on user activity; when the timer fires, Expire asks the condition or the count-down dialog
 * and then either restarts the count or runs the action. The free functions manage the single
 * instance behind GTimer, and the outcome is kept outside it in GTimedOut. A clock or beep
 * override must be set before the timer or dialog that should use it is made.
 */
#include "foundation/timeout/TACTimeoutTimer.h"

#include "base/FormScaling.h"
#include "foundation/timeout/TfrmTimeout.h"
#include "foundation/timeout/TimeoutClock.h"

#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QPointer>

#include <algorithm>
#include <climits>

namespace {

// Turns null by itself when the application object deletes the timer, so the functions below then
// do nothing instead of using a dead object.
QPointer<TACTimeoutTimer> GTimer;
bool GTimedOut = false;
TTimeoutClock* GClock = nullptr;
std::function<void()> GBeep;

TTimeoutClock& Clock() {
    return GClock ? *GClock : SystemTimeoutClock();
}

// The count-down sits over the main window when there is one.
QWidget* CountdownOwner() {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && qobject_cast<QMainWindow*>(window))
            return window;
    return nullptr;
}

} // namespace

bool IsUserActivity(const QEvent& event) {
    switch (event.type()) {
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
        return true;
    default:
        return false;
    }
}

TACTimeoutTimer::TACTimeoutTimer(TTimeoutClock& clock, QObject* owner)
    : QObject(owner), FTimer(clock.NewTimer()) {
    connect(FTimer.get(), &TClockTimer::Fired, this, &TACTimeoutTimer::Expire);
}

TACTimeoutTimer::~TACTimeoutTimer() {
    Unhook();
}

void TACTimeoutTimer::Hook() {
    if (FHooked || !QCoreApplication::instance())
        return;
    QCoreApplication::instance()->installEventFilter(this);
    FHooked = true;
}

void TACTimeoutTimer::Unhook() {
    if (!FHooked)
        return;
    // The timer may be destroyed while the application is going away, when there is no longer an
    // object to remove the filter from.
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
    FHooked = false;
}

void TACTimeoutTimer::SetTimeoutInterval(quint32 milliseconds) {
    uTimeoutInterval = milliseconds;
    Restart();
}

void TACTimeoutTimer::Restart() {
    FTimer->Stop();
    // The timer takes an int, so a larger interval is capped: 3000000000 becomes 2147483647
    // instead of turning negative.
    FTimer->Start(int(std::min<quint32>(uTimeoutInterval, INT_MAX)));
}

void TACTimeoutTimer::Disable() {
    FTimer->Stop();
}

bool TACTimeoutTimer::Enabled() const {
    return FTimer->Active();
}

bool TACTimeoutTimer::eventFilter(QObject* watched, QEvent* event) {
    // Events of other threads' objects are not the user's.
    if (event && watched && watched->thread() == thread() && IsUserActivity(*event))
        Restart();
    // The filter just observes; returning true would swallow the user's input.
    return false;
}

void TACTimeoutTimer::Expire() {
    FTimer->Stop();
    // Activity inside the count-down starts this timer again; with a user time-out shorter
    // than the count-down it could expire while the count-down is still up. That expiry is
    // the same idle spell: the count-down already open decides it.
    if (FExpiring)
        return;
    FExpiring = true;
    // The condition and the dialog can run an event loop in which this timer is destroyed, so no
    // member may be touched before this pointer has been checked.
    const QPointer<TACTimeoutTimer> self(this);
    const bool timedOut =
        FUserCondition ? (FUserCondition() || ShowTimeoutCountdown()) : ShowTimeoutCountdown();
    if (!self)
        return;
    FExpiring = false;
    GTimedOut = timedOut;
    if (!timedOut) {
        Restart();
        return;
    }
    // Activity during the count-down may have started the timer again through the filter; it must
    // be stopped before the action runs.
    FTimer->Stop();
    if (FUserAction)
        FUserAction();
}

void StartInactivityTimer(TACTimeoutTimerAction action, TACTimeoutTimerCondition condition) {
    if (GTimer)
        return;
    GTimer = new TACTimeoutTimer(Clock(), QCoreApplication::instance());
    GTimer->SetUserCondition(std::move(condition));
    GTimer->SetUserAction(std::move(action));
    GTimer->Hook();
    // Setting the interval also starts the count, so it comes last, when the condition, action and
    // filter are in place.
    GTimer->SetTimeoutInterval(kDefaultInactivityIntervalMs);
}

void SetInactivityInterval(int milliseconds) {
    if (GTimer && milliseconds > 0)
        GTimer->SetTimeoutInterval(quint32(milliseconds));
}

void RestartInactivityTimer() {
    if (GTimer)
        GTimer->Restart();
}

bool InactivityTimedOut() {
    return GTimedOut;
}

void StopInactivityTimer() {
    GTimedOut = false;
    if (!GTimer)
        return;
    GTimer->Disable();
    GTimer->Unhook();
    // A stop from inside the timer's own action leaves the object until the action returns.
    GTimer->deleteLater();
    // Cleared at once, although the object is deleted later, so that a new start can create its
    // own timer straight away.
    GTimer = nullptr;
}

// Blocks in the dialog's own event loop. Any ending other than the user's choice to continue
// counts as a time-out.
bool ShowTimeoutCountdown() {
    auto beep = GBeep ? GBeep : [] { QApplication::beep(); };
    TfrmTimeout dialog(Clock(), beep, CountdownOwner());
    ScaleFormToMainFont(&dialog);
    dialog.exec();
    return !dialog.Continued();
}

TACTimeoutTimer* InactivityTimer() {
    return GTimer;
}

void SetTimeoutClock(TTimeoutClock* clock) {
    GClock = clock;
}

void SetTimeoutBeep(std::function<void()> beep) {
    GBeep = std::move(beep);
}
