#pragma once
// Free text that travels inside a "^"- or "|"-piece of a save (patient notice, lab location,
// phone, fax, goal, comment lines that become pieces) must not hold either character: the
// server would read it as a piece boundary and refuse the save. The fields refuse them at
// entry, typed or pasted, and say why in their hint.
#include <QString>

namespace visit {

bool IsPieceDelimiter(QChar c);
// The text without "^" and "|".
QString WithoutPieceDelimiters(const QString& text);

inline const QString kPieceDelimiterHint =
    QStringLiteral("The characters \"^\" and \"|\" cannot be saved here.");

} // namespace visit
