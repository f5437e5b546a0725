/*
 * Joins code, date and text into one field.
 */
#include "app/logic/completion/ComplicationField.h"

namespace completion {

QString ComplicationField(int complicationCode, const QString& complicationDate,
                          const QString& complicationsText) {
    // Code 0 wins over any date or text passed, so no bare separators are returned.
    if (complicationCode == 0)
        return {};
    return QString::number(complicationCode) + QLatin1Char('|') + complicationDate + QLatin1Char('^') +
           complicationsText;
}

} // namespace completion
