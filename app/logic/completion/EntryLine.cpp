/*
 * Joins a visit's values into one fixed-order line, and builds the lab text that one of its pieces
 * carries.
 */
#include "app/logic/completion/EntryLine.h"

#include "base/TextConvert.h"

namespace completion {

QString LabLocation(bool outsideLabEntered, const TOutsideLab& lab) {
    if (!outsideLabEntered)
        return QStringLiteral("KWMC");
    // Joining with "|" keeps the three parts inside a single "^" piece.
    return QStringList{lab.Location, lab.Phone, lab.Fax}.join(QLatin1Char('|'));
}

QString EntryLine(const TEntryLineValues& v) {
    // The empty second piece holds its place so that the INR stays third. Strength prints without
    // padding zeros, 5 as "5" and 2.5 as "2.5", and "---" tells an unrecorded weekly total from an
    // empty one.
    return QStringList{v.EntryDate,
                       QString(),
                       v.InrValue,
                       v.LabLocation,
                       QString::number(v.PillStrength, 'g', 15),
                       v.RecordWeeklyTotal ? v.WeeklyTotal : QStringLiteral("---"),
                       v.DailyMg.join(QLatin1Char('|')),
                       CleanDisplayText(v.PatientNotice, 8),
                       v.VisitDateTime,
                       v.UserId,
                       v.IndicationText,
                       v.GoalText,
                       QString::number(v.VisitTimingCode)}
        .join(QLatin1Char('^'));
}

} // namespace completion
