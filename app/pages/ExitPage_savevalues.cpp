// The Exit page's values for the visit's save.
#include "app/pages/ExitPage.h"

TExitSaveValues TExitPage::SaveValues() const {
    TExitSaveValues values;
    values.VisitKind = VisitKindChoice();
    values.DiagnosisCode = DiagnosisCode();
    values.NextDrawDate = NextDrawDate();
    values.NextDayCallback = NextDayCallback();
    values.InrOrder = InrOrderChecked();
    values.CbcOrder = CbcOrderChecked();
    return values;
}
