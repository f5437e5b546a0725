#pragma once
// The appointment time of the next draw is kept within clinic hours, 07:00 to 17:59.
#include <QTime>

namespace visit {

// The time the picker keeps after a change: the new time within clinic hours, else the last
// accepted one.
QTime AcceptedAppointmentTime(const QTime& changed, const QTime& lastAccepted);

} // namespace visit
