#pragma once
// The lines the completed-visit letter prints around the dosing table, and the letter text
// kept as the visit's patient instructions.
#include <QDate>
#include <QString>
#include <QStringList>

namespace letters {

// "Your last INR was <value> taken on <long date>", or empty when the header has no INR date.
QString InrSentence(const QString& inrValue, const QDate& inrDate);
// "Your weekly Warfarin (Coumadin) dose is (using a <strength> mg tablet):".
QString DoseLine(const QString& pillStrength);
// The letter text as one line (report parameter "addtext").
QString LetterAddText(const QString& memoText);
// The missed-appointment instructions, each line made safe, joined by line breaks.
QString MissedAppointmentInfo(const QStringList& memoLines);
// The visit's patient instructions after a letter is printed: exactly the approved text.
QStringList PatientInstructions(const QString& memoText);

} // namespace letters
