/*
 * Appends an entry stamp to the complications text. A text already ending in "^" yields two carets
 * in a row.
 */
#include "app/logic/completion/ComplicationReport.h"

namespace completion {

QString ComplicationReport(const QString& complicationsText, const QString& today,
                           const QString& userCommentName) {
    return complicationsText + QStringLiteral("^         entered: ") + today + QStringLiteral(" -") +
           userCommentName;
}

} // namespace completion
