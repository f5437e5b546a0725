#pragma once
// What the two statistic boxes show for a server reply "percent^count". With nothing counted
// there is no percentage: the box shows "None" and no count, never a "0%" that reads as
// "never in range".
#include <QString>

namespace app {

struct TFigureText {
    QString Figure; // "83%" or "None"
    QString Count;  // "of 12 INR values:" or empty
};

// "KDTV1 PCGOAL": nothing counted when the count is empty or 0, or the percent is empty.
TFigureText PercentInGoalText(const QString& reply);
// "KDTV2 SHOWRATE": nothing counted when the percent is empty.
TFigureText ShowRateText(const QString& reply);

} // namespace app
