/*
 * Builds one comment text from the visit's flags, the first match winning: a discharge outranks a
 * temporary save, and either leaves out the draw, callback and complexity parts.
 */
#include "app/logic/completion/CommentLine.h"

namespace completion {

QString CommentLine(const TCommentLineValues& v) {
    if (v.DischargedFromClinic)
        return QStringLiteral("Patient d/c'd from clinic - ") + v.UserCommentName;
    if (v.TempSave)
        return QStringLiteral("ENTRY IN PROGRESS - ") + v.UserCommentName.toLower();
    const QString prefix =
        v.MissedAppointment ? QStringLiteral("Missed Appt; return: ") : QStringLiteral("Next draw: ");
    const QString callback =
        v.CallbackDate.isEmpty() ? QString() : QStringLiteral("\r\nCallback: ") + v.CallbackDate;
    // A complex patient's missed visit starts "COMPLEX PATIENT", then "Missed Appt; return: " on
    // the next line.
    return (v.ComplexPatient ? QStringLiteral("COMPLEX PATIENT\r\n") : QString()) + prefix + v.NextDrawText +
           callback + QStringLiteral(" -") + v.UserCommentName;
}

} // namespace completion
