/*
 * Judges the hour alone: 7 through 17 pass, so 17:59 is kept, while 18:00 or an invalid time gives
 * back lastAccepted, itself unchecked.
 */
#include "app/logic/visit/AppointmentTime.h"

namespace visit {

QTime AcceptedAppointmentTime(const QTime& changed, const QTime& lastAccepted) {
    if (!changed.isValid() || changed.hour() < 7 || changed.hour() > 17)
        return lastAccepted;
    return changed;
}

} // namespace visit
