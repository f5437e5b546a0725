#include "app/logic/completion/VisitTiming.h"

#include <cstdlib>

namespace completion {

int VisitTimingCode(const QDate& scheduledDraw, const QDate& inrDate, int current) {
    if (!inrDate.isValid())
        return current;
    // Without a scheduled draw the INR counts as far off.
    const qint64 days = scheduledDraw.isValid() ? std::llabs(scheduledDraw.daysTo(inrDate)) : 2;
    return days == 0 ? 0 : days == 1 ? 1 : 2;
}

} // namespace completion
