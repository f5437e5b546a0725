// The Enter Information page's values for the visit's save.
#include "app/pages/EnterInfoPage.h"

TEnterInfoSaveValues TEnterInfoPage::SaveValues() const {
    TEnterInfoSaveValues values;
    values.Comments = Comments();
    values.OutsideLab = OutsideLab();
    values.RecordWeeklyTotal = RecordTotalWeeklyDose();
    values.WeeklyTotal = TotalMilligrams();
    values.Milligrams = Milligrams();
    values.PatientNotice = PatientNotice();
    values.ComplicationCode = ComplicationCode();
    values.ComplicationDate = ComplicationDate();
    values.ComplicationsText = ComplicationsText();
    return values;
}
