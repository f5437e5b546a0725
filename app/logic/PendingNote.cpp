/*
 * Words the message for a progress note that wasn't filed; a reason of blanks alone counts as
 * none.
 */
#include "app/logic/PendingNote.h"

namespace app {

QString PendingNoteNotFiledText(const QString& reason) {
    const QString why = reason.trimmed();
    return (why.isEmpty() ? QStringLiteral("The progress note could not be filed.")
                          : QStringLiteral("The progress note could not be filed:\r\n") + why) +
           QStringLiteral("\r\n\r\nThe note is not signed; please sign it in Nuvrel.");
}

} // namespace app
