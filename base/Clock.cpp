/*
 * Hands out the local time or a pinned moment, which is kept in one function-local optional that
 * every function here reaches through Pinned().
 */
#include "base/Clock.h"

#include <optional>

namespace {

std::optional<QDateTime>& Pinned() {
    static std::optional<QDateTime> pinned;
    return pinned;
}

} // namespace

QDateTime Now() {
    return Pinned() ? *Pinned() : QDateTime::currentDateTime();
}

QDate Today() {
    return Now().date();
}

void PinClock(const QDateTime& moment) {
    Pinned() = moment;
}

void UnpinClock() {
    Pinned().reset();
}

bool ClockPinned() {
    return Pinned().has_value();
}
