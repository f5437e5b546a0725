/*
 * Reads the count first and gives up with an empty text when it is zero or below, so callers can
 * use emptiness as the sign to show nothing. Otherwise the wording follows the count, one note or
 * several, and the date phrase is added only when a date is known.
 */
#include "app/logic/notes/UnsignedNoteNotice.h"

#include "app/logic/PieceText.h"

namespace app {

QString UnsignedNoteNotice(const QString& count, const QString& newestDate) {
    const int notes = WholeNumber(count, 0);
    if (notes <= 0)
        return {};
    const QString date = newestDate.trimmed();
    if (notes == 1)
        return QStringLiteral("You have an unsigned progress note for this patient") +
               (date.isEmpty() ? QString() : QStringLiteral(" from ") + date) +
               QStringLiteral(
                   ".\r\nIt is waiting on the server for your signature; please sign it in Nuvrel.");
    // arg runs on this literal before the date is joined, so a percent sign in the date cannot be
    // taken for a place marker.
    return QStringLiteral("You have %1 unsigned progress notes for this patient").arg(notes) +
           (date.isEmpty() ? QString() : QStringLiteral(", the newest from ") + date) +
           QStringLiteral(
               ".\r\nThey are waiting on the server for your signature; please sign them in Nuvrel.");
}

} // namespace app
