#pragma once
// The colour of the header's last-INR panel, from the last INR text and the INR goal.
#include <QString>

enum class TLastInrColour {
    Unchanged, // the panel keeps the colour it has
    InGoal,    // money green with black text
    OutOfGoal, // red with white text (also a value reported as "<" or ">" a limit)
};

namespace app {

// value: the header's last INR text; goal: "low-high" as in "2.0-3.0". A value that begins
// with two blanks changes nothing; one holding "<" or ">" is out of goal; otherwise, with a
// goal whose ends read as numbers, a number on or between the ends is in goal and one
// outside them is not. Anything else leaves the panel as it is.
TLastInrColour LastInrColourFor(const QString& value, const QString& goal);

} // namespace app
