#pragma once
// The date forms a letter prints: the long date of sentences and appointments
// ("Monday, December 21, 2026") and the letter's own date line ("December 21, 2026"). English
// month and day names whatever the workstation's language, as the letters are written.
#include <QDate>
#include <QString>

namespace letters {

QString LongDateText(const QDate& date);
QString LetterDateText(const QDate& date);

} // namespace letters
