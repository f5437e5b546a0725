#pragma once
// The complication field of the save message: code | date ^ the complications' text; empty
// when nothing was checked.
#include <QString>

namespace completion {

// `complicationsText` is the text the complications page builds ("MB:Death^Minor Bleed^").
QString ComplicationField(int complicationCode, const QString& complicationDate,
                          const QString& complicationsText);

} // namespace completion
