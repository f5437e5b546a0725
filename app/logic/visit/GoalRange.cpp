/*
 * Builds a goal range text from two typed ends and splits such a text back into numbers, both
 * through ReadNumberText.
 */
#include "app/logic/visit/GoalRange.h"

#include "app/logic/visit/DoseArithmetic.h"

#include <cmath>

namespace visit {

std::optional<QString> OtherGoalRange(const QString& minimum, const QString& maximum) {
    if (minimum.isEmpty() || maximum.isEmpty())
        return std::nullopt;
    const double low = ReadNumberText(minimum, 0.0);
    const double high = ReadNumberText(maximum, 0.0);
    // The numbers only decide the order; the typed text is kept, so "3.0" and "2.0" give
    // "2.0-3.0".
    if (low > high)
        return maximum + QLatin1Char('-') + minimum;
    return minimum + QLatin1Char('-') + maximum;
}

QString GoalChartTitle(const QString& goal) {
    return QStringLiteral("INR  (Goal: ") + goal + QLatin1Char(')');
}

std::optional<TGoalEnds> GoalEnds(const QString& goal) {
    // NaN as the fallback tells an unreadable end from a real 0.
    const double nan = std::nan("");
    const double low = ReadNumberText(goal.section(QLatin1Char('-'), 0, 0), nan);
    const double high = ReadNumberText(goal.section(QLatin1Char('-'), 1, 1), nan);
    if (std::isnan(low) || std::isnan(high))
        return std::nullopt;
    return TGoalEnds{low, high};
}

} // namespace visit
