// The visit type code of the encounter, from the visit kind chosen in the encounter data.
#include "app/TfrmTavrel.h"

#include "app/logic/completion/VisitTypeCode.h"

void TfrmTavrel::SetVisitTypeCode() {
    const completion::TVisitTypeCodes codes{FSite.PhoneSimpleCode,      FSite.PhoneComplexCode,
                                            FSite.InitialOfficeCode,    FSite.SubsequentOfficeCode,
                                            FSite.OrientationClassCode, FSite.LetterVisitCode};
    const completion::TVisitType type =
        completion::SetVisitTypeCode(FExit->VisitKindChoice(), codes, FRun.VisitCategory);
    FRun.VisitTypeCode = type.Code;
    FRun.VisitCategory = type.Category;
}
