#pragma once
// The INR goal range: another range typed as minimum and maximum, the chart title it gives
// and its two ends as numbers.
#include <QString>

#include <optional>

namespace visit {

// "minimum-maximum", the two swapped when the minimum is the larger number; nothing when
// either is empty (the window warns "Please complete all fields").
std::optional<QString> OtherGoalRange(const QString& minimum, const QString& maximum);

// "INR  (Goal: " + goal + ")".
QString GoalChartTitle(const QString& goal);

// The low and high ends of a goal such as "2.0-3.0"; nothing when either is not a number.
struct TGoalEnds {
    double Low = 0;
    double High = 0;
};
std::optional<TGoalEnds> GoalEnds(const QString& goal);

inline const QString kOtherGoalItem = QStringLiteral("Other");
inline const QString kGoalRequiredCaption = QStringLiteral("INR Goal Range Required");
inline const QString kGoalRequiredNewPatientText =
    QStringLiteral("INR Goal Range is required for New Patients.\r\nPlease choose a valid range...");
inline const QString kGoalOtherUnsetText =
    QStringLiteral("No specific INR Goal Range entered.\r\nPlease specify a valid range...");

} // namespace visit
