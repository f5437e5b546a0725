/*
 * Supplies the strengths on offer, turns typed text into a strength, and picks the strength that
 * holds after a cancelled change.
 */
#include "app/logic/visit/PillStrength.h"

#include "app/logic/visit/DoseArithmetic.h"

#include <cmath>

namespace visit {

QStringList PillStrengthItems() {
    return {QStringLiteral("1"), QStringLiteral("2"),   QStringLiteral("2.5"),
            QStringLiteral("3"), QStringLiteral("4"),   QStringLiteral("5"),
            QStringLiteral("6"), QStringLiteral("7.5"), QStringLiteral("10")};
}

std::optional<float> PillStrengthFromText(const QString& text) {
    const double value = ReadNumberText(text, -1.0);
    // NaN compares false with 1.0, so it needs the finiteness test.
    if (!std::isfinite(value) || value < 1.0)
        return std::nullopt;
    return static_cast<float>(value);
}

float StrengthAfterDosingCancel(float current, float remembered, float siteDefault) {
    // A remembered 0, or a negative other than -1, keeps the current strength.
    if (remembered == -1.0f)
        return siteDefault;
    if (remembered > 0)
        return remembered;
    return current;
}

} // namespace visit
