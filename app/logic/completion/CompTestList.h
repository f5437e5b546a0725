#pragma once
// The one list parameter of "KDTV1 COMPTEST", entries subscripted "0", "1", ... in order:
// patient, entry line, save mode, draw line, complication field, the comment lines counted,
// the patient-instruction entries counted.
#include <QString>
#include <QStringList>

namespace completion {

struct TCompTestValues {
    QString PatientId;
    QString EntryLine;
    QString SaveMode; // "SAVE" or "TEMPSAVE"
    QString DrawLine;
    QString ComplicationField;
    QStringList Comments;            // the comment memo's lines, the automatic line last
    QStringList PatientInstructions; // one entry per printed letter text
};

// Every comment line and instruction entry is made safe for one line (tabs expanded, line
// breaks inside an entry become blanks).
QStringList CompTestList(const TCompTestValues& v);

} // namespace completion
