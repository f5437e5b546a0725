#pragma once
// The two warnings of the dosing grid's day fields: a tablet fraction that cannot be cut
// reliably, and a day's milligrams above the daily maximum. Both keep the typed value; the
// window shows each warning once per value typed.
#include <QLocale>
#include <QString>

#include <optional>

namespace visit {

// The most milligrams a day may hold without a warning; the maximum itself passes.
inline constexpr float kDailyMaximumDose = 30.0f;

// Where the fraction digits of a tablets field stand (after the first "."), to select them.
struct TFractionDigits {
    int Start = 0;
    int Length = 0;
};

// The fraction digits of a tablets text when they make a fraction other than 0 and one half
// ("0.25" -> digits "25" at 2; "1.5", "1.50", "2", "2.0" -> none).
std::optional<TFractionDigits> UnreliableTabletFraction(const QString& tabletsText,
                                                        const QLocale& locale = QLocale());

// True when a milligrams text reads as more than the daily maximum.
bool ExceedsDailyMaximum(const QString& milligramsText);

inline const QString kFractionWarningCaption = QStringLiteral("Unreliable Partial Tablet");
inline const QString kFractionWarningText = QStringLiteral(
    "Fractions of tablets other than one half are not reliable.\r\nYou may wish to reconsider.");
inline const QString kDosageWarningCaption = QStringLiteral("Excessive Dosage Entered");
// "Dosage exceeds daily maximum of 30 mg." a line break, "You may wish to reconsider."
QString ExcessiveDosageText();

} // namespace visit
