#pragma once
// How the visit's INR came in relation to the scheduled draw: 0 on the day, 1 a day off,
// 2 further; 3 marks a missed appointment and is kept when no INR was drawn.
#include <QDate>

namespace completion {

inline constexpr int kMissedAppointment = 3;

// `current` when the header has no INR date.
int VisitTimingCode(const QDate& scheduledDraw, const QDate& inrDate, int current);

} // namespace completion
