#pragma once
// The colour of the header's last-INR panel, from the last INR text and the goal.
#include <QString>

namespace visit {

enum class TLastInrColour {
    Unchanged, // the value begins with two blanks, or cannot be weighed against the goal
    OutOfGoal, // red with white text: a ">" or "<" value, or a value outside the goal
    InGoal,    // money green with black text: inside the goal, its ends included
};

TLastInrColour LastInrColour(const QString& lastInr, const QString& goal);

} // namespace visit
