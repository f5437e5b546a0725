/*
 * Flattens a completion into one list, each variable-length part preceded by its count.
 */
#include "app/logic/completion/CompTestList.h"

#include "base/TextConvert.h"

namespace completion {

QStringList CompTestList(const TCompTestValues& v) {
    QStringList list{v.PatientId, v.EntryLine, v.SaveMode, v.DrawLine, v.ComplicationField};
    // With two comments, "2" stands at index 5 and the instruction count at index 8.
    list << QString::number(v.Comments.size());
    for (const QString& line : v.Comments)
        list << CleanDisplayText(line, 8);
    list << QString::number(v.PatientInstructions.size());
    for (const QString& entry : v.PatientInstructions)
        list << CleanDisplayText(entry, 8);
    return list;
}

} // namespace completion
