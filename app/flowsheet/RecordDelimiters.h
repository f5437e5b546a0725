#pragma once

#include <QChar>

namespace app::flowsheet {

// A flowsheet line's pieces are split by "^"; the lists inside a piece by "|".
inline constexpr QChar kCaret = QLatin1Char('^');
inline constexpr QChar kBar = QLatin1Char('|');

} // namespace app::flowsheet
