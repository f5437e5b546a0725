#pragma once
// The pill strength of the dosing grid: what a typed strength changes, and which strength a
// cancelled dosing change goes back to.
#include <QString>
#include <QStringList>

#include <optional>

namespace visit {

// The strengths the list offers, in milligrams.
QStringList PillStrengthItems();
// At most this many characters may be typed as a strength.
inline constexpr int kPillStrengthMaxLength = 4;

// The strength a typed text sets: a number of 1 mg or more; anything else (empty, not a
// number, below 1) leaves the strength in force.
std::optional<float> PillStrengthFromText(const QString& text);

// The strength after "&Cancel" of a dosing change: the site's default when the remembered
// strength is -1, the remembered one when it is above 0, else the current one.
float StrengthAfterDosingCancel(float current, float remembered, float siteDefault);

inline const QString kStrengthRequiredCaption = QStringLiteral("Pill Strength Required");
inline const QString kStrengthRequiredText =
    QStringLiteral("Pill Strength is required for New Patients.\r\nPlease enter a valid strenght in "
                   "milligrams (e.g., 5)...");

} // namespace visit
