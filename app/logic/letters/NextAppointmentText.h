#pragma once
// The letter's next appointment sentence part: the next draw date, the time when one is shown,
// and how the draw time mode words it.
#include <QDate>
#include <QString>
#include <QTime>

#include <optional>

namespace letters {

// `drawTimeMode`: "0" no time, "1" a time of day is held, "2" morning, "3" afternoon, "4" per
// lab procedures; an empty mode counts as "0". `shownTime` is the appointment time when the
// window shows one.
QString NextAppointmentText(const QDate& nextDraw, std::optional<QTime> shownTime,
                            const QString& drawTimeMode);

} // namespace letters
