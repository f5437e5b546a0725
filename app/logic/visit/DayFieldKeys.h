#pragma once
// Which typed characters the entry fields of a visit accept. Each filter is given the field's
// text, the selection the key replaces and the key; Backspace always passes.
#include <QChar>
#include <QLocale>
#include <QString>

namespace visit {

inline constexpr char16_t kBackspace = u'\b';

// What the text becomes when `key` replaces the selection (or is inserted at the caret).
struct TFieldEdit {
    QString Text;
    int SelectionStart = 0;
    int SelectionLength = 0;
};
QString TextAfterKey(const TFieldEdit& edit, QChar key);

// Day fields of the dosing grid: digits, and the decimal point while the text holds none.
// A digit that would make a third fraction digit is refused too: the field would round it
// away and show a dose that was not typed.
bool DayFieldAccepts(const TFieldEdit& edit, QChar key, const QLocale& locale = QLocale());
// A whole text a day field may take (pasted or dropped as well as typed): digits with at most
// one decimal point and at most two digits after it; empty text too (the field shows it as 0).
// Anything else is refused as a whole, so the field never reads a pasted text as a dose.
bool DayFieldTextAccepted(const QString& text, const QLocale& locale = QLocale());
inline const QString kDayFieldHint =
    QStringLiteral("A day's dose takes digits and one decimal point, with at most two digits after it.");

// Outside INR (two fraction digits) and HCT (one): digits and the decimal point, when the
// text that results is a number with no more fraction digits than allowed.
bool LabValueAccepts(const TFieldEdit& edit, QChar key, int fractionDigits,
                     const QLocale& locale = QLocale());
inline constexpr int kInrFractionDigits = 2;
inline constexpr int kHctFractionDigits = 1;

// Lab phone and fax: digits, "(", ")", "-", "X" and "x".
bool PhoneAccepts(QChar key);
// Lab location: blank, comma, digits and the letters A-Z, a-z.
bool LocationAccepts(QChar key);
// The location as it is kept: line feeds become blanks, carriage returns go.
QString CleanLocationText(const QString& text);

// The INR goal list: Enter, "-", digits, "O", "o" and the decimal point.
bool GoalKeyAccepts(QChar key, const QLocale& locale = QLocale());
// The "Minimum:" and "Maximum:" fields of another goal range: digits and the decimal point.
bool GoalRangeKeyAccepts(QChar key, const QLocale& locale = QLocale());

} // namespace visit
