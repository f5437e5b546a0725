/*
 * Formats dates as fixed English text for the letters.
 */
#include "app/logic/letters/LetterDates.h"

#include <QLocale>

namespace letters {

QString LongDateText(const QDate& date) {
    return QLocale::c().toString(date, QStringLiteral("dddd, MMMM d, yyyy"));
}

QString LetterDateText(const QDate& date) {
    // "dd" pads the day: "March 05, 2026", where LongDateText gives "Thursday, March 5, 2026".
    return QLocale::c().toString(date, QStringLiteral("MMMM dd, yyyy"));
}

} // namespace letters
