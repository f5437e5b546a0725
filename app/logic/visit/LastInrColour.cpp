/*
 * Decides whether the last INR is coloured as in or out of the goal range, leaving the colour
 * unchanged when the values cannot be compared.
 */
#include "app/logic/visit/LastInrColour.h"

#include "app/logic/visit/DoseArithmetic.h"
#include "app/logic/visit/GoalRange.h"

#include <cmath>

namespace visit {

TLastInrColour LastInrColour(const QString& lastInr, const QString& goal) {
    if (lastInr.startsWith(QStringLiteral("  ")))
        return TLastInrColour::Unchanged;
    // Tested before the goal is looked at, so ">8.0" is out of goal even when no goal is set.
    if (lastInr.contains(QLatin1Char('>')) || lastInr.contains(QLatin1Char('<')))
        return TLastInrColour::OutOfGoal;
    if (lastInr.isEmpty() || goal.isEmpty())
        return TLastInrColour::Unchanged;
    const double value = ReadNumberText(lastInr, std::nan(""));
    const std::optional<TGoalEnds> ends = GoalEnds(goal);
    if (std::isnan(value) || !ends)
        return TLastInrColour::Unchanged;
    // Both ends belong to the goal: 3.0 is in "2.0-3.0".
    return value > ends->High || value < ends->Low ? TLastInrColour::OutOfGoal : TLastInrColour::InGoal;
}

} // namespace visit
