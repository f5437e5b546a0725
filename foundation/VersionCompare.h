#pragma once
#include <QString>

// True when version `a` is the same as or earlier than version `b`. Each version is four
// numbers separated by "." (or by "," when the text has no "."); a part that is not a number,
// and a part missing at the end, counts as 0.
bool VersionNotLater(const QString& a, const QString& b);
