#pragma once
// What the Enter Information page holds for the visit's save: the comments, the outside lab,
// the new entry's doses and notice, and the complications.
#include "app/logic/visit/DoseArithmetic.h"
#include "app/pages/OutsideLabValues.h"

#include <QDate>
#include <QString>
#include <QStringList>

struct TEnterInfoSaveValues {
    QStringList Comments;
    TOutsideLabValues OutsideLab;
    bool RecordWeeklyTotal = false; // the weekly total goes on the entry
    QString WeeklyTotal;            // milligrams a week
    TDayTexts Milligrams;           // Sunday first
    QString PatientNotice;
    int ComplicationCode = 0; // 0: none ticked
    QDate ComplicationDate;
    QString ComplicationsText;
};
