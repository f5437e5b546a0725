#pragma once
// The program's one source of "now". Date rules (draw days, reminders due, date windows) read
// the time here so that tests can pin it to any day.
#include <QDate>
#include <QDateTime>

// The current local date and time, or the pinned moment.
QDateTime Now();
// The date part of Now().
QDate Today();

// Pins Now() to `moment` until UnpinClock(); used by tests.
void PinClock(const QDateTime& moment);
void UnpinClock();
bool ClockPinned();
