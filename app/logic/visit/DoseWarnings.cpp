/*
 * Decides when a day field earns a warning, working from the typed text alone and changing
 * nothing. The tablets check returns the position of the offending digits so the caller can select
 * them; the milligrams check and its message share one constant, so the limit tested is the limit
 * shown.
 */
#include "app/logic/visit/DoseWarnings.h"

#include "app/logic/visit/DoseArithmetic.h"

namespace visit {

std::optional<TFractionDigits> UnreliableTabletFraction(const QString& tabletsText, const QLocale& locale) {
    qsizetype point = tabletsText.indexOf(QLatin1Char('.'));
    if (point < 0 && !locale.decimalPoint().isEmpty())
        point = tabletsText.indexOf(locale.decimalPoint());
    if (point < 0)
        return std::nullopt;
    QString digits;
    // The run ends at the first non-digit. "2." yields no digits, reads as 0 and passes.
    for (qsizetype at = point + 1; at < tabletsText.size() && tabletsText.at(at).isDigit(); ++at)
        digits += tabletsText.at(at);
    // The fraction as "0." followed by its digits: 0 and 0.5 are the cuts a tablet allows.
    const double fraction = ReadNumberText(QStringLiteral("0.") + digits, 0.0);
    if (fraction == 0.0 || fraction == 0.5)
        return std::nullopt;
    return TFractionDigits{int(point + 1), int(digits.size())};
}

bool ExceedsDailyMaximum(const QString& milligramsText) {
    // Strictly greater, so 30 passes; text that is not a number counts as 0.
    return ReadDoseNumber(milligramsText) > kDailyMaximumDose;
}

QString ExcessiveDosageText() {
    return QStringLiteral("Dosage exceeds daily maximum of ") + FormatGeneral(kDailyMaximumDose) +
           QStringLiteral(" mg.\r\nYou may wish to reconsider.");
}

} // namespace visit
