#include "app/logic/LastInrColour.h"

#include "app/flowsheet/DoseArithmetic.h"
#include "app/logic/PieceText.h"

#include <cmath>
#include <limits>

namespace app {

namespace {

// The number a text reads as, NaN when it is none.
double NumberOrNaN(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::numeric_limits<double>::quiet_NaN();
    return ReadNumberText(trimmed, std::numeric_limits<double>::quiet_NaN());
}

} // namespace

TLastInrColour LastInrColourFor(const QString& value, const QString& goal) {
    if (value.startsWith(QStringLiteral("  ")))
        return TLastInrColour::Unchanged;
    if (value.contains(u'>') || value.contains(u'<'))
        return TLastInrColour::OutOfGoal;
    if (value.isEmpty() || goal.isEmpty())
        return TLastInrColour::Unchanged;
    const double inr = NumberOrNaN(value);
    const double low = NumberOrNaN(Pc(goal, 1, u'-'));
    const double high = NumberOrNaN(Pc(goal, 2, u'-'));
    // A goal such as "Other" has no ends to compare with: the panel claims nothing.
    if (std::isnan(inr) || std::isnan(low) || std::isnan(high))
        return TLastInrColour::Unchanged;
    return inr < low || inr > high ? TLastInrColour::OutOfGoal : TLastInrColour::InGoal;
}

} // namespace app
