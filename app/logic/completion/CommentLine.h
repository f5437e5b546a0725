#pragma once
// The automatic comment line a completion appends to the visit's comments.
#include <QString>

namespace completion {

struct TCommentLineValues {
    bool DischargedFromClinic = false; // "d/c from clinic"
    bool TempSave = false;
    bool ComplexPatient = false;    // level of complexity "Complex"
    bool MissedAppointment = false; // visit timing code 3
    QString NextDrawText;           // next draw date with an optional "@" and time
    QString CallbackDate; // the day after the next draw (short date) when a callback is due, else empty
    QString UserCommentName;
};

QString CommentLine(const TCommentLineValues& v);

} // namespace completion
