/*
 * Composes single pieces of letter text from header values and memo contents; the memo functions
 * differ in how they treat line breaks.
 */
#include "app/logic/letters/LetterLines.h"

#include "app/logic/letters/LetterDates.h"
#include "base/TextConvert.h"

namespace letters {

QString InrSentence(const QString& inrValue, const QDate& inrDate) {
    // Without a valid date the INR value is left out too.
    if (!inrDate.isValid())
        return {};
    return QStringLiteral("Your last INR was ") + inrValue + QStringLiteral(" taken on ") +
           LongDateText(inrDate);
}

QString DoseLine(const QString& pillStrength) {
    return QStringLiteral("Your weekly Warfarin (Coumadin) dose is (using a ") + pillStrength +
           QStringLiteral(" mg tablet):");
}

QString LetterAddText(const QString& memoText) {
    return CleanDisplayText(memoText, 8);
}

QString MissedAppointmentInfo(const QStringList& memoLines) {
    QStringList lines;
    // Cleaning line by line keeps the breaks between lines; cleaning the whole memo at once, as
    // LetterAddText does, turns them into blanks.
    for (const QString& line : memoLines)
        lines << CleanDisplayText(line, 8);
    return lines.join(QStringLiteral("\r\n"));
}

QStringList PatientInstructions(const QString& memoText) {
    // The memo becomes one entry however many lines it has, and is not cleaned here; CompTestList
    // cleans its entries.
    return {memoText};
}

} // namespace letters
