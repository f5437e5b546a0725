// The Exit page's values for the visit's save.
#include "app/pages/ExitPage.h"

TExitSaveValues TExitPage::SaveValues() const {
    TExitSaveValues values;
    values.VisitKind = VisitKindChoice();
    values.DiagnosisCode = DiagnosisCode();
    values.NextDrawDate = NextDrawDate();
    values.NextDayCallback = NextDayCallback();
    // Both order flags come from one reading of the lab orders, so the saved pair describes the
    // same state of the page.
    const TLabOrderValues orders = LabOrderValues();
    values.InrOrder = orders.Inr;
    values.CbcOrder = orders.Cbc;
    return values;
}
