/*
 * Builds the appointment wording in three steps: the long date, the time if one is given, then an
 * ending picked by the mode.
 */
#include "app/logic/letters/NextAppointmentText.h"

#include "app/logic/letters/LetterDates.h"

#include <QLocale>

namespace letters {

QString NextAppointmentText(const QDate& nextDraw, std::optional<QTime> shownTime,
                            const QString& drawTimeMode) {
    QString text = LongDateText(nextDraw);
    if (shownTime)
        // Two-digit hours and minutes and the upper-case marker: "09:30 AM".
        text += QStringLiteral(" at ") + QLocale::c().toString(*shownTime, QStringLiteral("hh:mm AP"));
    // Trimming comes first, so a blank mode counts as "0" and " 2 " as "2"; a mode outside "0" to
    // "4" adds no ending, not even the full stop.
    const QString mode = drawTimeMode.trimmed().isEmpty() ? QStringLiteral("0") : drawTimeMode.trimmed();
    if (mode == QLatin1String("0") || mode == QLatin1String("1"))
        text += QLatin1Char('.');
    else if (mode == QLatin1String("2"))
        text += QStringLiteral(" in the morning.");
    else if (mode == QLatin1String("3"))
        text += QStringLiteral(" in the afternoon.");
    else if (mode == QLatin1String("4"))
        text += QStringLiteral(" per Lab procedures as directed.");
    return text;
}

} // namespace letters
