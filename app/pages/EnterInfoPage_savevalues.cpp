// The Enter Information page's values for the visit's save.
#include "app/pages/EnterInfoPage.h"

#include "app/pages/EnterInfoControls.h"

// Collects the page's values for the save without changing any control. Blank comments are
// therefore passed as they are unless AcceptComments has put NONE in first.
TEnterInfoSaveValues TEnterInfoPage::SaveValues() const {
    TEnterInfoSaveValues values;
    values.Comments = Comments();
    values.OutsideLab = OutsideLab();
    values.RecordWeeklyTotal = RecordTotalWeeklyDose();
    values.WeeklyTotal = TotalMilligrams();
    values.Milligrams = Milligrams();
    values.PatientNotice = FUi->edtPtNote->text();
    values.ComplicationCode = FUi->ComplicationCode;
    values.ComplicationDate = FUi->dtpComp->date();
    values.ComplicationsText = ComplicationsText();
    return values;
}
