/*
 * Looks for a result among the filed entries by date and trimmed text, so "2.5" and "2.50" are
 * different values.
 */
#include "app/logic/completion/FiledInr.h"

namespace completion {

bool InrFiledAlready(const QString& inr, const QDate& inrDate, const QList<QPair<QDate, QString>>& filed) {
    const QString value = inr.trimmed();
    // Without this, blank values with invalid dates would match each other.
    if (value.isEmpty() || !inrDate.isValid())
        return false;
    for (const auto& [date, filedValue] : filed)
        if (date == inrDate && filedValue.trimmed() == value)
            return true;
    return false;
}

} // namespace completion
