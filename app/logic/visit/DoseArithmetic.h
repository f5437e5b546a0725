#pragma once

// Arithmetic of the weekly dosing grid: seven days, Sunday first, each with a tablets and
// a milligrams field. The fields hold text; the arithmetic reads them as single-precision
// numbers, as the grid always has, so a displayed dose matches what is saved.
//
//   TDoseColumn Tablets = TabletsFromMilligrams(Milligrams, PillStrength);
//   if (Tablets.Computed) { write Tablets.Days into edtCTSun..edtCTSat, Tablets.Total into edtTotT }

#include <QLocale>
#include <QString>

#include <array>
#include <optional>

inline constexpr int DaysInWeek = 7;
using TDayTexts = std::array<QString, DaysInWeek>;

// One computed column of the grid: the seven day texts as the arithmetic writes them
// (a day field then normalises its own text, see NormaliseDayFieldText) and the weekly
// total text.
struct TDoseColumn {
    TDayTexts Days;
    QString Total;
    // False when nothing could be computed (a pill strength of 0 or below): the caller
    // leaves the column as it is rather than show a dose that is not one.
    bool Computed = true;
};

// A number as the server writes it ("2.5") or as the workstation writes it (its own
// decimal point); fallback when the text is neither.
double ReadNumberText(const QString& text, double fallback);

// A day field's text as a number; text that is not a number counts as 0.
float ReadDoseNumber(const QString& text);

// The number of decimals a weekly total shows: write it with two decimals and read the
// two fraction digits as n; n = 0 -> 0, 1..9 -> 1, a multiple of 10 -> 1, else 2.
// 35 -> 0, 37.5 -> 1, 36.25 -> 2, 35.05 -> 1.
int TotalDecimals(float total);

// A weekly total in the number format (thousands separators) with TotalDecimals decimals.
QString FormatTotal(float total, const QLocale& locale = QLocale());

// General number format of a single-precision value, as a day field receives it from the
// arithmetic: up to 15 significant digits of the value ("7.5", "0.200000002980232").
QString FormatGeneral(float value);

// Shortest decimal form of a single-precision value ("35", "37.5", "0.3"), used for sums
// written as plain numbers.
QString FormatShortest(float value);

// A plain decimal text ("-12.345") rounded half away from zero to the given decimals
// ("-12.35" for 2); nothing when the text is not a plain decimal.
std::optional<QString> RoundDecimalText(const QString& text, int decimals);

// What a day field shows once it has normalised its text: empty text becomes "0"; with
// two or more fraction digits the value is written with two decimals ("1.333" -> "1.33",
// "0.200000002980232" -> "0.20"), or with none when both rounded decimals are zero
// ("2.0000001" -> "2"). A value such as 1.05 keeps its two decimals: dropping them
// would show a dose that is not the one computed.
QString NormaliseDayFieldText(const QString& text, const QLocale& locale = QLocale());

// SumTablets / SumMilligrams: the seven fields added in single precision, formatted.
QString SumDays(const TDayTexts& days, const QLocale& locale = QLocale());

// Tablets of each day := milligrams / pill strength, in general format; then the total.
TDoseColumn TabletsFromMilligrams(const TDayTexts& milligrams, float pillStrength,
                                  const QLocale& locale = QLocale());

// Milligrams of each day := tablets x pill strength, in general format; then the total.
TDoseColumn MilligramsFromTablets(const TDayTexts& tablets, float pillStrength,
                                  const QLocale& locale = QLocale());
